#include "SaveQueue.h"

#include "ReplaceFile.h"

#include <algorithm>
#include <exception>

namespace imaging {

void WriteJpeg(JpegEncoder& encoder, const JpegSave& save) {
    const std::vector<unsigned char> jpeg =
        encoder.Encode(*save.bitmap, save.quality, save.xDpi, save.yDpi);
    ReplaceFile(save.path, jpeg);
}

SaveQueue::SaveQueue(unsigned workers, std::size_t maxPending)
    : maxPending_(std::max<std::size_t>(maxPending, 1)) {
    for (unsigned i = 0; i < std::max(workers, 1u); ++i) {
        encoders_.push_back(std::make_unique<JpegEncoder>());
    }
    for (const auto& encoder : encoders_) {
        workers_.emplace_back(
            [this, &encoder = *encoder](std::stop_token stop) { Work(stop, encoder); });
    }
}

SaveQueue::~SaveQueue() {
    WaitUntilWritten();
}

void SaveQueue::Add(JpegSave save, const WhileWaiting& whileWaiting) {
    std::unique_lock lock(mutex_);
    WaitAnswering(
        lock, saveDone_, [&] { return pending_ < maxPending_; }, whileWaiting);
    waiting_.push_back(std::move(save));
    ++pending_;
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

void SaveQueue::Work(std::stop_token stop, JpegEncoder& encoder) {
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
            WriteJpeg(encoder, save);
        } catch (const std::exception&) {
            // Nothing is left of a failed save; the owner learns of it by the count.
            failed = true;
        }
        save.bitmap.reset();
        lock.lock();
        failed_ += failed ? 1 : 0;
        pathsBeingWritten_.erase(save.path);
        --pending_;
        saveDone_.notify_all();
        // A save to the same path may be waiting for this one.
        saveWaiting_.notify_all();
    }
}

} // namespace imaging
