#pragma once

#include "Image.h"
#include "JpegEncoder.h"
#include "WhileWaiting.h"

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

// One JPEG file to write: a bitmap at a quality, with its density in dots per inch.
struct JpegSave {
    std::string path;
    std::shared_ptr<const Bitmap> bitmap;
    int quality = 0;
    std::uint16_t xDpi = 0;
    std::uint16_t yDpi = 0;
};

// Encodes the bitmap and writes it as the file, replacing any file of that name. Throws
// ImagingError when it fails, leaving no file behind.
void WriteJpeg(JpegEncoder& encoder, const JpegSave& save);

// Writes JPEG files on worker threads, each with its own encoder. Saves to one path are written
// one after the other in the order they were added, so the last one added wins; saves to
// different paths are written in any order. A save that fails leaves no file and is counted.
class SaveQueue {
public:
    // Starts `workers` threads; at most `maxPending` saves wait or are being written at a time.
    // Throws ImagingError when TurboJPEG cannot set up the encoders.
    SaveQueue(unsigned workers, std::size_t maxPending);
    // Waits until every save added is written or has failed.
    ~SaveQueue();
    SaveQueue(const SaveQueue&) = delete;
    SaveQueue& operator=(const SaveQueue&) = delete;

    // Queues `save`, first waiting while `maxPending` saves are pending, calling `whileWaiting`
    // meanwhile.
    void Add(JpegSave save, const WhileWaiting& whileWaiting = {});
    // Returns once every save added so far is written or has failed, calling `whileWaiting`
    // meanwhile.
    void WaitUntilWritten(const WhileWaiting& whileWaiting = {});
    // How many saves have failed so far.
    std::size_t FailedSaves();

private:
    void Work(std::stop_token stop, JpegEncoder& encoder);
    std::deque<JpegSave>::iterator NextWritable();

    std::mutex mutex_;
    std::condition_variable_any saveWaiting_;
    std::condition_variable saveDone_;
    std::deque<JpegSave> waiting_;
    std::set<std::string> pathsBeingWritten_;
    // Waiting or being written.
    std::size_t pending_ = 0;
    std::size_t failed_ = 0;
    const std::size_t maxPending_;

    std::vector<std::unique_ptr<JpegEncoder>> encoders_;
    // Last, so that the workers have stopped before anything they use goes.
    std::vector<std::jthread> workers_;
};

} // namespace imaging
