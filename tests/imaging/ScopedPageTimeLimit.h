#pragma once

// The page time limit, which tests lower to make slow pages fail sooner.

#include "imaging/PageTimeLimit.h"

#include <chrono>

namespace testsupport {

// Sets the page time limit for the life of the object.
class ScopedPageTimeLimit {
public:
    explicit ScopedPageTimeLimit(std::chrono::milliseconds limit)
        : previous_(imaging::PageTimeLimit()) {
        imaging::SetPageTimeLimit(limit);
    }
    ~ScopedPageTimeLimit() { imaging::SetPageTimeLimit(previous_); }
    ScopedPageTimeLimit(const ScopedPageTimeLimit&) = delete;
    ScopedPageTimeLimit& operator=(const ScopedPageTimeLimit&) = delete;

private:
    std::chrono::milliseconds previous_;
};

} // namespace testsupport
