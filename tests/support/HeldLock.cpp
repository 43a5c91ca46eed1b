/*
 * Forks a child that opens the file, creating it if needed, and holds an exclusive flock on it.
 * One pipe lets the child report whether it got the lock. Closing the other pipe releases the
 * child, and the lock goes when the child exits.
 */
#include "support/HeldLock.h"

#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

HeldLock::HeldLock(const std::string& path) {
    int ready[2];
    int release[2];
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make the pipes of the lock holder");
    }
    child_ = fork();
    if (child_ == 0) {
        // Only calls that are safe in the child of a process with threads.
        const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
        // Sends '1' only when the file opened and the exclusive lock was granted.
        const char taken = fd >= 0 && flock(fd, LOCK_EX) == 0 ? '1' : '0';
        [[maybe_unused]] const ssize_t told = write(ready[1], &taken, 1);
        close(release[1]);
        char ignored;
        // The child has closed its own write end, so it blocks here until the parent closes
        // release_, when read sees end of file.
        [[maybe_unused]] const ssize_t released = read(release[0], &ignored, 1);
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char taken = '0';
    // A failed fork leaves child_ negative, so this is false without reading.
    const bool told = child_ > 0 && read(ready[0], &taken, 1) == 1;
    close(ready[0]);
    if (!told || taken != '1') {
        // Closes the release pipe so the child exits, then reaps it before throwing.
        Release();
        throw std::runtime_error("the lock holder could not take the lock on " + path);
    }
}

HeldLock::~HeldLock() {
    Release();
}

void HeldLock::Release() {
    if (release_ >= 0) {
        close(release_);
        release_ = -1;
    }
    if (child_ > 0) {
        waitpid(child_, nullptr, 0);
        child_ = -1;
    }
}

} // namespace testsupport
