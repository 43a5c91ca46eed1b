#pragma once

#include "imaging/WhileWaiting.h"

#include <cstdint>
#include <memory>
#include <string>

namespace imaging {

// When SaveAsJPEG writes its file.
enum class JpegWriting {
    // Before SaveAsJPEG returns; a failed write throws.
    AtOnce,
    // On worker threads while the caller goes on, so that a caller saving many pages keeps
    // every processor busy. A failed write leaves no file and is counted (FailedWrites). Saves
    // to the same path are written in the order they were made. WaitUntilWritten, ReleaseImage
    // and the destructor return only once every file saved so far is written.
    InBackground,
};

// The imaging control: holds one current image (RGB or gray) with its resolution, converts
// its colour depth and saves it as JPEG. Every operation but Status() throws ImagingError when
// it fails, and Status() is then non-zero; operations on the image throw when there is none.
class Imaging {
public:
    explicit Imaging(JpegWriting writing = JpegWriting::AtOnce);
    ~Imaging();
    Imaging(const Imaging&) = delete;
    Imaging& operator=(const Imaging&) = delete;

    // Makes the image behind `handle` (from GdViewer::ImageHandle) the current image. The
    // control keeps it after the viewer has let the handle go.
    void TakeImage(std::int32_t handle);
    // 0 when the last operation succeeded.
    std::int32_t Status() const;
    // Drops the current image. Writing in the background, it first waits until every file
    // saved so far is written.
    void ReleaseImage();
    // Returns once every file saved so far is written or has failed; at once when writing at once.
    void WaitUntilWritten();
    // How many files saved in the background could not be written, since the control was made.
    // Writing at once, a failed write throws and is not counted here.
    std::int32_t FailedWrites() const;
    // Called while an operation waits for files being written in the background.
    void SetWhileWaiting(WhileWaiting whileWaiting);

    // The current image's resolution in dots per inch (values A and B); it becomes the JPEG
    // file's density. A value set must be positive.
    float HorizontalResolution() const;
    float VerticalResolution() const;
    void SetHorizontalResolution(float& dpi);
    void SetVerticalResolution(float& dpi);

    void ConvertTo24BppRGB();
    void ConvertTo8BppGrayscale();
    // Writes the current image to `path` as a JPEG of `quality` (1 to 100), replacing any
    // file of that name, at once or in the background (see JpegWriting). A failed save leaves
    // no file behind.
    void SaveAsJPEG(const std::string& path, std::int32_t quality);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace imaging
