#pragma once

#include "imaging/Image.h"
#include "imaging/JpegEncoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace imaging {

// One JPEG file to write: a page image at a quality, with its density in dots per inch.
struct JpegSave {
    std::string path;
    Image image;
    int quality = 0;
    std::uint16_t xDpi = 0;
    std::uint16_t yDpi = 0;

    // The memory the save holds while it waits: a page drawn as it is written holds none.
    std::size_t bytes() const { return image.bitmap ? image.bitmap->samples.size() : 0; }
};

// Writes JPEG files on one thread. A page held whole is written from its samples; a page drawn
// band by band is drawn for it by a PageWorker of the writer's own, within the page time limit,
// each band converted and written before the next is drawn. Either way the file is the same.
class JpegWriter {
public:
    // Bands of at most `bandBytes`.
    explicit JpegWriter(std::size_t bandBytes);
    ~JpegWriter();
    JpegWriter(const JpegWriter&) = delete;
    JpegWriter& operator=(const JpegWriter&) = delete;

    // Encodes the image and writes it as the file, replacing any file of that name. Throws
    // ImagingError when it fails, leaving no file behind.
    void Write(const JpegSave& save);

private:
    struct Drawing;
    void WriteBitmap(files::FileOutput& output, const Bitmap& bitmap, const JpegFormat& format);
    void WriteDrawing(files::FileOutput& output, const PageDrawing& drawing,
                      const JpegFormat& format);

    JpegEncoder encoder_;
    const std::size_t bandBytes_;
    // Made with the first page drawn here.
    std::unique_ptr<Drawing> drawing_;
};

} // namespace imaging
