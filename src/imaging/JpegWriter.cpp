/*
 * Writes one JPEG file per save through a single encoder, taking its rows from a page image held
 * whole or from a page drawn band by band by the writer's own PageWorker. The drawing state is
 * made with the first page drawn, then kept, so its worker and buffers serve every later page.
 */
#include "imaging/JpegWriter.h"

#include "imaging/ColourConversion.h"
#include "imaging/ImagingError.h"
#include "imaging/PageWorker.h"
#include "imaging/ReplaceFile.h"

#include <vector>

namespace imaging {

namespace {

// The writer's worker draws one page at a time from a document opened for it.
constexpr std::size_t kDrawingStoreBytes = 4u << 20;

} // namespace

struct JpegWriter::Drawing {
    PageWorker pageWorker{kDrawingStoreBytes};
    // A band converted as the image was: to gray, and back to RGB.
    std::vector<unsigned char> gray;
    std::vector<unsigned char> rgb;
};

JpegWriter::JpegWriter(std::size_t bandBytes) : bandBytes_(bandBytes) {
}

JpegWriter::~JpegWriter() = default;

void JpegWriter::Write(const JpegSave& save) {
    // Checked before ReplaceFile is called, so a bad quality throws before the file is touched.
    RequireJpegQuality(save.quality);
    const Image& image = save.image;
    // Width and height stay 0 here; each path fills them in from its own source.
    JpegFormat format{0, 0, image.components(), save.quality, save.xDpi, save.yDpi};
    ReplaceFile(save.path, [&](files::FileOutput& output) {
        try {
            if (image.bitmap) {
                WriteBitmap(output, *image.bitmap, format);
            } else {
                WriteDrawing(output, *image.drawing, format);
            }
        } catch (...) {
            // Leaves the encoder free to Start the next file; the rethrow carries the failure on
            // to ReplaceFile and the caller.
            encoder_.Abort();
            throw;
        }
    });
}

void JpegWriter::WriteBitmap(files::FileOutput& output, const Bitmap& bitmap,
                             const JpegFormat& format) {
    JpegFormat sized = format;
    sized.width = bitmap.width;
    sized.height = bitmap.height;
    encoder_.Start(output, sized);
    // The samples hold every row, so one Write sends the whole image.
    encoder_.Write(bitmap.samples.data(), bitmap.height);
    encoder_.Finish();
}

void JpegWriter::WriteDrawing(files::FileOutput& output, const PageDrawing& drawing,
                              const JpegFormat& format) {
    if (!drawing_) {
        drawing_ = std::make_unique<Drawing>();
    }
    PageWorker& pageWorker = drawing_->pageWorker;
    const PageWorker::Size size = pageWorker.Load(drawing.file, drawing.pageIndex, drawing.dpi);
    // The encoder is started with the measured size, so a page that now draws at another size
    // could not fill the file row for row.
    if (size.width != drawing.width || size.height != drawing.height) {
        throw ImagingError("the page has changed size since it was measured");
    }

    JpegFormat sized = format;
    sized.width = drawing.width;
    sized.height = drawing.height;
    encoder_.Start(output, sized);
    std::vector<unsigned char>& gray = drawing_->gray;
    std::vector<unsigned char>& rgb = drawing_->rgb;
    pageWorker.RenderInBands(drawing.background, bandBytes_, [&](const Bitmap& band) {
        const std::size_t pixels = static_cast<std::size_t>(band.width) * band.height;
        if (!drawing.grayed) {
            encoder_.Write(band.samples.data(), band.height);
            return;
        }
        // These buffers keep their capacity from band to band and page to page: a 2000 x 100 band
        // takes 200000 gray bytes and 600000 RGB bytes.
        gray.resize(pixels);
        RgbToGray(band.samples.data(), gray.data(), pixels);
        if (drawing.components == 1) {
            encoder_.Write(gray.data(), band.height);
            return;
        }
        // Gray goes back to three samples a pixel, so a three-component file carries the grayed
        // pixels.
        rgb.resize(pixels * 3);
        GrayToRgb(gray.data(), rgb.data(), pixels);
        encoder_.Write(rgb.data(), band.height);
    });
    encoder_.Finish();
}

} // namespace imaging
