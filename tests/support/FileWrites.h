#pragma once

// Seams of the files the program writes (files/AtomicWrite.h): a full disk, and writes held until
// the test lets them go.

#include "files/AtomicWrite.h"

#include <cerrno>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <unistd.h>

namespace testsupport {

// For the life of the object, the disk is full for every file whose path `full` picks: half of
// the first piece of its data goes in, then the write fails with ENOSPC.
class ScopedFullDisk {
public:
    explicit ScopedFullDisk(std::function<bool(const std::string& path)> full) {
        files::SetFileWriteForTesting([full = std::move(full)](const std::string& path, int fd,
                                                               const void* data,
                                                               std::size_t size) -> ssize_t {
            if (!full(path)) {
                return ::write(fd, data, size);
            }
            if (::write(fd, data, size / 2) < 0) {
                return -1;
            }
            errno = ENOSPC;
            return -1;
        });
    }
    ~ScopedFullDisk() { files::SetFileWriteForTesting({}); }
    ScopedFullDisk(const ScopedFullDisk&) = delete;
    ScopedFullDisk& operator=(const ScopedFullDisk&) = delete;
};

// Holds the write of every file whose path ends in `pathEnd` until Release(), or until the
// object goes.
class HeldWrites {
public:
    explicit HeldWrites(std::string pathEnd) {
        files::SetFileWriteForTesting(
            [this, end = std::move(pathEnd)](const std::string& path, int fd, const void* data,
                                             std::size_t size) -> ssize_t {
                if (path.ends_with(end)) {
                    std::unique_lock lock(mutex_);
                    holding_ = true;
                    released_.wait(lock, [&] { return isReleased_; });
                    holding_ = false;
                }
                return ::write(fd, data, size);
            });
    }
    ~HeldWrites() {
        Release();
        files::SetFileWriteForTesting({});
    }
    HeldWrites(const HeldWrites&) = delete;
    HeldWrites& operator=(const HeldWrites&) = delete;

    // A write is held now.
    bool Holding() {
        const std::lock_guard lock(mutex_);
        return holding_;
    }
    void Release() {
        {
            const std::lock_guard lock(mutex_);
            isReleased_ = true;
        }
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool holding_ = false;
    bool isReleased_ = false;
};

} // namespace testsupport
