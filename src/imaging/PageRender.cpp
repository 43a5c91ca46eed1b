#include "PageRender.h"

#include "ImagingError.h"

#include <memory>
#include <string>
#include <vector>

namespace imaging {

namespace {

struct DropPage {
    fz_context* context;
    void operator()(fz_page* page) const noexcept { fz_drop_page(context, page); }
};
using PageOwner = std::unique_ptr<fz_page, DropPage>;

PageOwner LoadPage(fz_context* context, fz_document* document, int index) {
    fz_page* page = nullptr;
    bool failed = false;
    fz_var(page);
    fz_try(context) {
        page = fz_load_page(context, document, index);
    }
    fz_catch(context) {
        failed = true;
    }
    if (failed) {
        throw ImagingError(fz_caught_message(context));
    }
    return PageOwner(page, DropPage{context});
}

// The page's pixel box under `transform`; the page's rotation is part of its bounds.
fz_irect PixelBox(fz_context* context, fz_page* page, fz_matrix transform) {
    fz_rect bounds{};
    bool failed = false;
    fz_var(bounds);
    fz_try(context) {
        bounds = fz_bound_page(context, page);
    }
    fz_catch(context) {
        failed = true;
    }
    if (failed) {
        throw ImagingError(fz_caught_message(context));
    }
    return fz_round_rect(fz_transform_rect(bounds, transform));
}

// Fills `samples` with `pixels` pixels of `colour`, each sample written once: a gray colour
// (white above all) as one block fill.
void Fill(std::vector<unsigned char>& samples, std::size_t pixels, Rgb colour) {
    if (colour.red == colour.green && colour.green == colour.blue) {
        samples.assign(pixels * 3, colour.red);
        return;
    }
    samples.clear();
    samples.reserve(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) {
        samples.insert(samples.end(), {colour.red, colour.green, colour.blue});
    }
}

// Draws the page into the bitmap's own samples, so that MuPDF allocates no second buffer.
void DrawPage(fz_context* context, fz_page* page, fz_matrix transform, fz_irect box, Bitmap& bitmap,
              fz_cookie* cookie) {
    unsigned char* samples = bitmap.samples.data();
    fz_pixmap* pixmap = nullptr;
    fz_device* device = nullptr;
    bool failed = false;
    fz_var(pixmap);
    fz_var(device);
    fz_try(context) {
        pixmap = fz_new_pixmap_with_bbox_and_data(context, fz_device_rgb(context), box, nullptr, 0,
                                                  samples);
        device = fz_new_draw_device(context, fz_identity, pixmap);
        fz_run_page(context, page, device, transform, cookie);
        fz_close_device(context, device);
    }
    fz_always(context) {
        fz_drop_device(context, device);
        fz_drop_pixmap(context, pixmap);
    }
    fz_catch(context) {
        failed = true;
    }
    if (failed) {
        throw ImagingError(fz_caught_message(context));
    }
}

} // namespace

Bitmap RenderPage(fz_context* context, fz_document* document, int index, int dpi, Rgb background,
                  std::vector<unsigned char> buffer, RenderLimits* limits) {
    if (dpi <= 0) {
        throw ImagingError("the rendering resolution must be positive");
    }
    const PageOwner page = LoadPage(context, document, index);
    const float scale = static_cast<float>(dpi) / 72.0f;
    const fz_matrix transform = fz_scale(scale, scale);
    const fz_irect box = PixelBox(context, page.get(), transform);

    const std::int64_t width = std::int64_t{box.x1} - box.x0;
    const std::int64_t height = std::int64_t{box.y1} - box.y0;
    if (width <= 0 || height <= 0) {
        throw ImagingError("the page is empty");
    }
    if (width * height > kMaxPagePixels) {
        throw ImagingError("the page image would be too large: " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels");
    }

    Bitmap bitmap;
    bitmap.width = static_cast<int>(width);
    bitmap.height = static_cast<int>(height);
    bitmap.components = 3;
    bitmap.samples = std::move(buffer);
    Fill(bitmap.samples, static_cast<std::size_t>(width * height), background);
    DrawPage(context, page.get(), transform, box, bitmap, limits ? &limits->cookie : nullptr);
    // MuPDF ends an abandoned page quietly, with what it had drawn so far.
    if (limits && limits->Abandoned()) {
        throw ImagingError("the page took too long to draw");
    }
    return bitmap;
}

} // namespace imaging
