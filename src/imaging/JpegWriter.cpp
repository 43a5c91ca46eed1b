#include "JpegWriter.h"

#include "ColourConversion.h"
#include "ImagingError.h"
#include "MupdfContext.h"
#include "PageRender.h"
#include "PdfDocument.h"
#include "ReplaceFile.h"

#include <vector>

namespace imaging {

namespace {

// The writer's context draws one page at a time from a document opened for it.
constexpr std::size_t kDrawingStoreBytes = 4u << 20;

void RequireWithinBudget(MupdfContext& context) {
    if (context.TakeBudgetRefusal()) {
        throw ImagingError("drawing the page needs more memory than it may take");
    }
}

} // namespace

struct JpegWriter::Drawing {
    MupdfContext context{kDrawingStoreBytes};
    // A band converted as the image was: to gray, and back to RGB.
    std::vector<unsigned char> gray;
    std::vector<unsigned char> rgb;
};

JpegWriter::JpegWriter(std::size_t bandBytes) : bandBytes_(bandBytes) {
}

JpegWriter::~JpegWriter() = default;

void JpegWriter::Write(const JpegSave& save) {
    RequireJpegQuality(save.quality);
    const Image& image = save.image;
    JpegFormat format{0, 0, image.components(), save.quality, save.xDpi, save.yDpi};
    ReplaceFile(save.path, [&](int descriptor) {
        try {
            if (image.bitmap) {
                WriteBitmap(descriptor, *image.bitmap, format);
            } else {
                WriteDrawing(descriptor, *image.drawing, format);
            }
        } catch (...) {
            encoder_.Abort();
            throw;
        }
    });
}

void JpegWriter::WriteBitmap(int descriptor, const Bitmap& bitmap, const JpegFormat& format) {
    JpegFormat sized = format;
    sized.width = bitmap.width;
    sized.height = bitmap.height;
    encoder_.Start(descriptor, sized);
    encoder_.Write(bitmap.samples.data(), bitmap.height);
    encoder_.Finish();
}

void JpegWriter::WriteDrawing(int descriptor, const PageDrawing& drawing,
                              const JpegFormat& format) {
    if (!drawing_) {
        drawing_ = std::make_unique<Drawing>();
    }
    MupdfContext& context = drawing_->context;
    context.TakeBudgetRefusal();
    // Declared in this order so that the page goes before its document.
    const PdfDocument document(context.get(), *drawing.file);
    const LoadedPage page(context.get(), document.get(), drawing.pageIndex, drawing.dpi);
    if (page.width() != drawing.width || page.height() != drawing.height) {
        throw ImagingError("the page has changed size since it was measured");
    }

    JpegFormat sized = format;
    sized.width = drawing.width;
    sized.height = drawing.height;
    encoder_.Start(descriptor, sized);
    std::vector<unsigned char>& gray = drawing_->gray;
    std::vector<unsigned char>& rgb = drawing_->rgb;
    page.RenderInBands(drawing.background, bandBytes_, [&](const Bitmap& band) {
        RequireWithinBudget(context);
        const std::size_t pixels = static_cast<std::size_t>(band.width) * band.height;
        if (!drawing.grayed) {
            encoder_.Write(band.samples.data(), band.height);
            return;
        }
        gray.resize(pixels);
        RgbToGray(band.samples.data(), gray.data(), pixels);
        if (drawing.components == 1) {
            encoder_.Write(gray.data(), band.height);
            return;
        }
        rgb.resize(pixels * 3);
        GrayToRgb(gray.data(), rgb.data(), pixels);
        encoder_.Write(rgb.data(), band.height);
    });
    RequireWithinBudget(context);
    encoder_.Finish();
}

} // namespace imaging
