#pragma once

#include <csetjmp>
#include <cstdint>
#include <memory>

namespace files {
class FileOutput;
}

namespace imaging {

// Throws ImagingError unless `quality` is a JPEG quality, from 1 to 100.
void RequireJpegQuality(int quality);

// What a JPEG file holds: its size, RGB (3 components, kept as YCbCr 4:2:0) or gray (1), its
// quality from 1 to 100 and its density in dots per inch, given in its JFIF header.
struct JpegFormat {
    int width = 0;
    int height = 0;
    int components = 3;
    int quality = 75;
    std::uint16_t xDpi = 0;
    std::uint16_t yDpi = 0;
};

// Writes JPEG files row by row with libjpeg, so that an image never needs to be held whole.
// One encoder serves one thread and one file at a time: Start, Write the rows top to bottom,
// Finish. Each throws ImagingError when it fails, with the file given up.
class JpegEncoder {
public:
    JpegEncoder();
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // Begins a file of `format`, written to `output`.
    void Start(files::FileOutput& output, const JpegFormat& format);
    // The next `rows` rows, packed, of `format.components` samples a pixel.
    void Write(const unsigned char* samples, int rows);
    // Writes what is left of the file.
    void Finish();
    // Gives up the file begun, if any, so that the encoder can start another.
    void Abort() noexcept;

private:
    struct Libjpeg;
    [[noreturn]] void Fail();

    std::unique_ptr<Libjpeg> jpeg_;
};

} // namespace imaging
