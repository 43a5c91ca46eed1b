#pragma once

#include "imaging/Image.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mupdf/fitz.h>
#include <vector>

namespace imaging {

// The widest and tallest image a JPEG file can hold.
inline constexpr int kLargestJpegSide = 65535;

// What ends the drawing of a page before it is done: every band is drawn with an fz_cookie
// whose abort flag this is. MuPDF looks at it between its drawing operations, so a page stops
// soon after Abandon() is called from another thread, and then fails.
struct RenderLimits {
    fz_cookie cookie{};

    void Abandon() { std::atomic_ref<int>(cookie.abort).store(1, std::memory_order_relaxed); }
    bool Abandoned() {
        return std::atomic_ref<int>(cookie.abort).load(std::memory_order_relaxed) != 0;
    }
};

// One page of a document, loaded to be drawn at a resolution as 8-bit RGB; the page's own
// rotation is applied. It uses the context and the document it was loaded with, which must
// outlive it.
class LoadedPage {
public:
    // Page `index` (from 0) at `dpi`. Throws ImagingError when the page cannot be loaded, is
    // empty, or its image would be wider or taller than a JPEG file can be.
    LoadedPage(fz_context* context, fz_document* document, int index, int dpi);

    int width() const { return box_.x1 - box_.x0; }
    int height() const { return box_.y1 - box_.y0; }
    std::size_t bytes() const;

    // A page is drawn top to bottom in bands of at most `bandBytes` (one row at least), whether
    // it is held whole or not: MuPDF's drawing of a band clipped from a page differs from the
    // same rows of the page drawn at once by a few low bits here and there, so the same bands
    // give the same pixels either way. A page of one band is drawn at once.

    // The whole page image on `background`, its samples in `buffer`, whose memory is reused
    // where it is large enough. Throws ImagingError when the page cannot be drawn or was
    // abandoned through `limits`.
    Bitmap Render(Rgb background, std::size_t bandBytes, std::vector<unsigned char> buffer,
                  RenderLimits* limits = nullptr) const;

    // The same pixels, each band handed to `take` as an RGB bitmap as wide as the page, never
    // the whole page at once. Throws ImagingError when the page cannot be drawn or was
    // abandoned through `limits`, and what `take` throws.
    void RenderInBands(Rgb background, std::size_t bandBytes,
                       const std::function<void(const Bitmap& band)>& take,
                       RenderLimits* limits = nullptr) const;

private:
    int BandRows(std::size_t bandBytes) const;
    // Draws the page band by band, each into the memory `into` gives for its pixel box, and
    // hands each to `done`.
    void DrawBands(std::size_t bandBytes, const std::function<unsigned char*(fz_irect)>& into,
                   const std::function<void()>& done, RenderLimits* limits) const;

    struct DropPage {
        fz_context* context;
        void operator()(fz_page* page) const noexcept { fz_drop_page(context, page); }
    };

    fz_context* context_;
    std::unique_ptr<fz_page, DropPage> page_;
    fz_matrix transform_{};
    fz_irect box_{};
};

} // namespace imaging
