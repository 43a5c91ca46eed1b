#pragma once

#include <exception>

namespace imaging {

inline constexpr int kStatusOk = 0;
inline constexpr int kStatusFailed = 1;

// Keeps a control's status at kStatusFailed while one of its operations runs, and sets it to
// kStatusOk when the operation ends without an exception.
class StatusUpdate {
public:
    explicit StatusUpdate(int& status) : status_(status) { status_ = kStatusFailed; }
    ~StatusUpdate() {
        if (std::uncaught_exceptions() == exceptionsAtStart_) {
            status_ = kStatusOk;
        }
    }
    StatusUpdate(const StatusUpdate&) = delete;
    StatusUpdate& operator=(const StatusUpdate&) = delete;

private:
    int& status_;
    int exceptionsAtStart_ = std::uncaught_exceptions();
};

} // namespace imaging
