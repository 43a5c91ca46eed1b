#pragma once

#include "platform/Shell.h"

#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

// One item that the program handed to the desktop to open.
struct HandOver {
    std::string verb;
    std::string item;
    bool operator==(const HandOver&) const = default;
};
void PrintTo(const HandOver& handOver, std::ostream* out);

// Records what the program hands to the desktop instead of handing it over, for the life of
// the object; the hand-over in place before comes back afterwards.
class HandOverRecorder {
public:
    HandOverRecorder();
    ~HandOverRecorder();
    HandOverRecorder(const HandOverRecorder&) = delete;
    HandOverRecorder& operator=(const HandOverRecorder&) = delete;

    // What was handed over, in order.
    const std::vector<HandOver>& handedOver() const { return handedOver_; }

private:
    std::vector<HandOver> handedOver_;
    platform::ShellHandler previous_;
};

} // namespace testsupport
