/*
 * Loads one page, sets its pixel box from the page bounds scaled by dpi/72, and draws it top to
 * bottom in bands into memory the caller supplies. DrawBands serves both Render, which points it
 * at rows of one whole bitmap, and RenderInBands, which refills a single band buffer and hands it
 * on after each band. A page of one band is run straight through a draw device; otherwise it is
 * recorded once as a display list and played back clipped to each band.
 */
#include "imaging/PageRender.h"

#include "imaging/ImagingError.h"
#include "imaging/MupdfCall.h"
#include "imaging/PageTimeLimit.h"

#include <algorithm>
#include <string>

namespace imaging {

namespace {

// The page's pixel box under `transform`; the page's rotation is part of its bounds.
fz_irect PixelBox(fz_context* context, fz_page* page, fz_matrix transform) {
    const fz_rect bounds = Mupdf(context, [&] { return fz_bound_page(context, page); });
    return fz_round_rect(fz_transform_rect(bounds, transform));
}

// Fills `samples` with `pixels` pixels of `colour`, each sample written once: a gray colour
// (white above all) as one block fill.
void Fill(std::vector<unsigned char>& samples, std::size_t pixels, Rgb colour) {
    if (colour.red == colour.green && colour.green == colour.blue) {
        // assign sets the size and every sample in one pass while reusing capacity: a white
        // background writes 255 into each sample.
        samples.assign(pixels * 3, colour.red);
        return;
    }
    // Cleared first so that insert writes each sample once, with none written by a resize
    // beforehand.
    samples.clear();
    samples.reserve(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) {
        samples.insert(samples.end(), {colour.red, colour.green, colour.blue});
    }
}

// Runs `source` (a page or a display list) through a draw device into `samples`, the pixels
// of `box`, so that MuPDF allocates no second buffer. Every page is drawn here.
template <typename Run>
void Draw(fz_context* context, fz_irect box, unsigned char* samples, Run run) {
    fz_pixmap* pixmap = nullptr;
    fz_device* device = nullptr;
    bool failed = false;
    fz_var(pixmap);
    fz_var(device);
    fz_try(context) {
        // The pixmap wraps `samples`, so MuPDF draws into the caller's memory; the device uses the
        // identity because the run applies the page transform itself.
        pixmap = fz_new_pixmap_with_bbox_and_data(context, fz_device_rgb(context), box, nullptr, 0,
                                                  samples);
        device = fz_new_draw_device(context, fz_identity, pixmap);
        run(device, fz_rect_from_irect(box));
        fz_close_device(context, device);
    }
    fz_always(context) {
        // Runs whether or not the drawing failed, so neither device nor pixmap outlives this call.
        fz_drop_device(context, device);
        fz_drop_pixmap(context, pixmap);
    }
    fz_catch(context) {
        failed = true;
    }
    if (failed) {
        // Thrown only once MuPDF's try frames have been left, so no C++ exception crosses its long
        // jumps.
        throw ImagingError(fz_caught_message(context));
    }
}

struct DropList {
    fz_context* context;
    void operator()(fz_display_list* list) const noexcept { fz_drop_display_list(context, list); }
};
using ListOwner = std::unique_ptr<fz_display_list, DropList>;

// The page's drawing operations, recorded once to be played back for every band. Recording
// runs the page's content, so it can be abandoned as its drawing can.
ListOwner RecordPage(fz_context* context, fz_page* page, fz_cookie* cookie) {
    fz_display_list* list = nullptr;
    fz_device* device = nullptr;
    bool failed = false;
    fz_var(list);
    fz_var(device);
    fz_try(context) {
        // Recorded at the page's own bounds with the identity; the scale is applied as each band
        // plays the list back.
        list = fz_new_display_list(context, fz_bound_page(context, page));
        device = fz_new_list_device(context, list);
        fz_run_page(context, page, device, fz_identity, cookie);
        fz_close_device(context, device);
    }
    fz_always(context) {
        fz_drop_device(context, device);
    }
    fz_catch(context) {
        failed = true;
    }
    // Owned before the throw, so a list made before a failure is dropped too.
    ListOwner owner(list, DropList{context});
    if (failed) {
        throw ImagingError(fz_caught_message(context));
    }
    return owner;
}

// MuPDF ends an abandoned drawing quietly, with what it had drawn so far.
void RequireNotAbandoned(RenderLimits* limits) {
    if (limits && limits->Abandoned()) {
        throw PageTookTooLong();
    }
}

} // namespace

LoadedPage::LoadedPage(fz_context* context, fz_document* document, int index, int dpi)
    : context_(context), page_(nullptr, DropPage{context}) {
    if (dpi <= 0) {
        throw ImagingError("the rendering resolution must be positive");
    }
    page_.reset(Mupdf(context, [&] { return fz_load_page(context, document, index); }));
    // 72 page units make an inch: at 150 dpi the scale is about 2.083, and a 595 x 842 page
    // becomes about 1240 x 1754 pixels.
    const float scale = static_cast<float>(dpi) / 72.0f;
    transform_ = fz_scale(scale, scale);
    box_ = PixelBox(context, page_.get(), transform_);

    // Widened to 64 bits so the difference of two int edges cannot overflow.
    const std::int64_t width = std::int64_t{box_.x1} - box_.x0;
    const std::int64_t height = std::int64_t{box_.y1} - box_.y0;
    if (width <= 0 || height <= 0) {
        throw ImagingError("the page is empty");
    }
    if (width > kLargestJpegSide || height > kLargestJpegSide) {
        throw ImagingError("the page image would be too large: " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels");
    }
}

std::size_t LoadedPage::bytes() const {
    return static_cast<std::size_t>(width()) * static_cast<std::size_t>(height()) * 3;
}

int LoadedPage::BandRows(std::size_t bandBytes) const {
    const std::size_t rowBytes = static_cast<std::size_t>(width()) * 3;
    // The whole rows a band holds, from one up to the height: 8 MB over 3720-byte rows gives 2254,
    // so a 1754-row page is a single band.
    return static_cast<int>(
        std::clamp<std::size_t>(bandBytes / rowBytes, 1, static_cast<std::size_t>(height())));
}

void LoadedPage::DrawBands(std::size_t bandBytes,
                           const std::function<unsigned char*(fz_irect)>& into,
                           const std::function<void()>& done, RenderLimits* limits) const {
    fz_cookie* cookie = limits ? &limits->cookie : nullptr;
    const int bandRows = BandRows(bandBytes);
    // One band: the page is run straight into the pixels, with no display list recorded.
    if (bandRows == height()) {
        Draw(context_, box_, into(box_), [&](fz_device* device, fz_rect) {
            fz_run_page(context_, page_.get(), device, transform_, cookie);
        });
        RequireNotAbandoned(limits);
        done();
        return;
    }
    const ListOwner list = RecordPage(context_, page_.get(), cookie);
    // Recording can be abandoned too, and a cut-short list would leave every band incomplete.
    RequireNotAbandoned(limits);
    for (int top = box_.y0; top < box_.y1; top += bandRows) {
        // The last band stops at the bottom edge: 5000 rows in bands of 2254 give 2254, 2254 and
        // 492.
        const fz_irect band{box_.x0, top, box_.x1, std::min(top + bandRows, box_.y1)};
        Draw(context_, band, into(band), [&](fz_device* device, fz_rect scissor) {
            // The scissor is the band's rectangle, so only the operations that reach it are drawn.
            fz_run_display_list(context_, list.get(), device, transform_, scissor, cookie);
        });
        // Checked before done, so a band cut short is never handed on.
        RequireNotAbandoned(limits);
        done();
    }
}

Bitmap LoadedPage::Render(Rgb background, std::size_t bandBytes, std::vector<unsigned char> buffer,
                          RenderLimits* limits) const {
    Bitmap bitmap;
    bitmap.width = width();
    bitmap.height = height();
    bitmap.components = 3;
    bitmap.samples = std::move(buffer);
    // Sizes the buffer to the page and paints the background before any band is drawn over it.
    Fill(bitmap.samples, bytes() / 3, background);
    const std::size_t rowBytes = static_cast<std::size_t>(width()) * 3;
    DrawBands(
        bandBytes,
        [&](fz_irect band) {
            // A band's rows start (band.y0 - box_.y0) rows into the page, since the box need not
            // start at 0.
            return bitmap.samples.data() + static_cast<std::size_t>(band.y0 - box_.y0) * rowBytes;
        },
        [] {}, limits);
    return bitmap;
}

void LoadedPage::RenderInBands(Rgb background, std::size_t bandBytes,
                               const std::function<void(const Bitmap& band)>& take,
                               RenderLimits* limits) const {
    Bitmap band;
    band.width = width();
    band.components = 3;
    DrawBands(
        bandBytes,
        [&](fz_irect box) {
            // The last band can be shorter, so height and samples are set for each band, in one
            // buffer whose capacity is reused.
            band.height = box.y1 - box.y0;
            Fill(band.samples, static_cast<std::size_t>(band.width) * band.height, background);
            return band.samples.data();
        },
        [&] { take(band); }, limits);
}

} // namespace imaging
