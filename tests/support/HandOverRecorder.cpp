/*
 * Swaps in a shell handler that appends each verb and item to a list, and puts back the handler
 * that was in place before when the recorder is destroyed.
 */
#include "support/HandOverRecorder.h"

namespace testsupport {

void PrintTo(const HandOver& handOver, std::ostream* out) {
    *out << handOver.verb << " " << handOver.item;
}

HandOverRecorder::HandOverRecorder() {
    previous_ = platform::SetShellHandler([this](const std::string& verb, const std::string& item) {
        handedOver_.push_back({verb, item});
    });
}

HandOverRecorder::~HandOverRecorder() {
    platform::SetShellHandler(std::move(previous_));
}

} // namespace testsupport
