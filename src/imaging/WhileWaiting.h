#pragma once

#include <chrono>
#include <functional>

namespace imaging {

// Called over and over, with nothing locked, while an operation waits for its worker threads, so
// that the caller can keep its window answering meanwhile. Empty: the operation only waits.
using WhileWaiting = std::function<void()>;

// How often WhileWaiting is called during a wait; a wait that ends sooner never calls it.
inline constexpr std::chrono::milliseconds kWhileWaitingInterval{30};

// Waits on `condition` with `lock` until `ready()` holds, calling `whileWaiting` meanwhile.
template <class Lock, class Condition, class Ready>
void WaitAnswering(Lock& lock, Condition& condition, Ready ready,
                   const WhileWaiting& whileWaiting) {
    if (!whileWaiting) {
        condition.wait(lock, ready);
        return;
    }
    while (!condition.wait_for(lock, kWhileWaitingInterval, ready)) {
        lock.unlock();
        whileWaiting();
        lock.lock();
    }
}

} // namespace imaging
