#include "imaging/SaveQueue.h"

#include <algorithm>
#include <exception>

namespace imaging {

SaveQueue::SaveQueue(unsigned workers, std::size_t maxPending, std::size_t maxPendingBytes,
                     std::size_t bandBytes)
    : maxPending_(std::max<std::size_t>(maxPending, 1)), maxPendingBytes_(maxPendingBytes) {
    for (unsigned i = 0; i < std::max(workers, 1u); ++i) {
        writers_.push_back(std::make_unique<JpegWriter>(bandBytes));
    }
    for (const auto& writer : writers_) {
        workers_.emplace_back(
            [this, &writer = *writer](std::stop_token stop) { Work(stop, writer); });
    }
}

SaveQueue::~SaveQueue() {
    WaitUntilWritten();
}

void SaveQueue::Add(JpegSave save, const WhileWaiting& whileWaiting) {
    std::unique_lock lock(mutex_);
    const std::size_t bytes = save.bytes();
    WaitAnswering(
        lock, saveDone_,
        [&] {
            return pending_ == 0 ||
                   (pending_ < maxPending_ && pendingBytes_ + bytes <= maxPendingBytes_);
        },
        whileWaiting);
    waiting_.push_back(std::move(save));
    ++pending_;
    pendingBytes_ += bytes;
    saveWaiting_.notify_all();
}

void SaveQueue::WaitUntilWritten(const WhileWaiting& whileWaiting) {
    std::unique_lock lock(mutex_);
    WaitAnswering(
        lock, saveDone_, [&] { return pending_ == 0; }, whileWaiting);
}

std::size_t SaveQueue::FailedSaves() {
    const std::lock_guard lock(mutex_);
    return failed_;
}

std::deque<JpegSave>::iterator SaveQueue::NextWritable() {
    // The first save whose path no worker is writing: an earlier save to a path always comes
    // before a later one, and is finished before the later one begins.
    return std::find_if(waiting_.begin(), waiting_.end(), [&](const JpegSave& save) {
        return !pathsBeingWritten_.contains(save.path);
    });
}

void SaveQueue::Work(std::stop_token stop, JpegWriter& writer) {
    std::unique_lock lock(mutex_);
    for (;;) {
        std::deque<JpegSave>::iterator next;
        const bool waiting = saveWaiting_.wait(
            lock, stop, [&] { return (next = NextWritable()) != waiting_.end(); });
        // The owner stops the workers only once every save is written.
        if (!waiting || stop.stop_requested()) {
            return;
        }
        JpegSave save = std::move(*next);
        waiting_.erase(next);
        pathsBeingWritten_.insert(save.path);
        lock.unlock();
        bool failed = false;
        try {
            writer.Write(save);
        } catch (const std::exception&) {
            // Nothing is left of a failed save; the owner learns of it by the count.
            failed = true;
        }
        const std::size_t bytes = save.bytes();
        save.image = {};
        lock.lock();
        failed_ += failed ? 1 : 0;
        pathsBeingWritten_.erase(save.path);
        --pending_;
        pendingBytes_ -= bytes;
        saveDone_.notify_all();
        // A save to the same path may be waiting for this one.
        saveWaiting_.notify_all();
    }
}

} // namespace imaging
