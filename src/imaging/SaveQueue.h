#pragma once

#include "imaging/JpegWriter.h"
#include "imaging/WhileWaiting.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace imaging {

// Writes JPEG files on worker threads, each with its own writer. Saves to one path are written
// one after the other in the order they were added, so the last one added wins; saves to
// different paths are written in any order. A save that fails leaves no file and is counted.
class SaveQueue {
public:
    // Starts `workers` threads; at most `maxPending` saves, holding at most `maxPendingBytes`
    // of page images, wait or are being written at a time, though one save is always let in.
    // Bands of pages drawn as they are written take `bandBytes`. Throws ImagingError when the
    // encoders cannot be set up.
    SaveQueue(unsigned workers, std::size_t maxPending, std::size_t maxPendingBytes,
              std::size_t bandBytes);
    // Waits until every save added is written or has failed.
    ~SaveQueue();
    SaveQueue(const SaveQueue&) = delete;
    SaveQueue& operator=(const SaveQueue&) = delete;

    // Queues `save`, first waiting while it does not fit among the saves pending, calling
    // `whileWaiting` meanwhile.
    void Add(JpegSave save, const WhileWaiting& whileWaiting = {});
    // Returns once every save added so far is written or has failed, calling `whileWaiting`
    // meanwhile.
    void WaitUntilWritten(const WhileWaiting& whileWaiting = {});
    // How many saves have failed so far.
    std::size_t FailedSaves();

private:
    void Work(std::stop_token stop, JpegWriter& writer);
    std::deque<JpegSave>::iterator NextWritable();

    std::mutex mutex_;
    std::condition_variable_any saveWaiting_;
    std::condition_variable saveDone_;
    std::deque<JpegSave> waiting_;
    std::set<std::string> pathsBeingWritten_;
    // Waiting or being written.
    std::size_t pending_ = 0;
    std::size_t pendingBytes_ = 0;
    std::size_t failed_ = 0;
    const std::size_t maxPending_;
    const std::size_t maxPendingBytes_;

    std::vector<std::unique_ptr<JpegWriter>> writers_;
    // Last, so that the workers have stopped before anything they use goes.
    std::vector<std::jthread> workers_;
};

} // namespace imaging
