#pragma once

#include <string>
#include <sys/types.h>

namespace testsupport {

// Another process that holds an exclusive advisory lock (flock) on `path`, as a second running
// copy of the program would while it writes: taken before the constructor returns, held until
// the object goes.
class HeldLock {
public:
    explicit HeldLock(const std::string& path);
    ~HeldLock();
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    void Release();

    pid_t child_ = -1;
    int release_ = -1; // closing it lets the child go
};

} // namespace testsupport
