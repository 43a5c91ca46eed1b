/*
 * Holds the imaging control's state: the current image found in the image table, the status each
 * operation records, and either a JpegWriter or a SaveQueue, chosen once when the control is made.
 * Conversions and resolution changes act on the control's own copy of the image. They replace its
 * shared bitmap or drawing rather than altering it, since the viewer may still hold the same
 * pixels.
 */
#include "imaging/Imaging.h"

#include "imaging/ColourConversion.h"
#include "imaging/ImageTable.h"
#include "imaging/ImagingError.h"
#include "imaging/JpegWriter.h"
#include "imaging/MemoryBudget.h"
#include "imaging/OperationStatus.h"
#include "imaging/Processors.h"
#include "imaging/SaveQueue.h"

#include <cmath>
#include <limits>
#include <optional>

namespace imaging {

namespace {

// Rejects NaN, infinities, zero and negatives, and does so before the current image is looked up,
// so a bad value changes nothing.
void RequirePositive(float dpi) {
    if (!std::isfinite(dpi) || dpi <= 0) {
        throw ImagingError("a resolution must be a positive number");
    }
}

// JFIF densities are whole numbers from 1 to 65535.
std::uint16_t JfifDensity(float dpi) {
    // lround rounds halves away from zero: 110.5 becomes 111, 0.4 becomes 0 and is raised to 1,
    // and 70000 is lowered to 65535.
    const long rounded = std::lround(dpi);
    constexpr long kLargest = std::numeric_limits<std::uint16_t>::max();
    return static_cast<std::uint16_t>(rounded < 1 ? 1 : (rounded > kLargest ? kLargest : rounded));
}

} // namespace

struct Imaging::State {
    explicit State(JpegWriting writing) {
        const MemoryBudget& budget = MemoryBudget::ThisMachine();
        if (writing == JpegWriting::InBackground) {
            // A pending save holds a page image; one for each writer keeps them all busy.
            const unsigned writers = JpegWritingThreads();
            background.emplace(writers, writers, budget.pendingSaves, budget.band);
        } else {
            writer.emplace(budget.band);
        }
    }

    std::optional<Image> current;
    std::int32_t status = kStatusOk;
    // One of the two, by the way of writing.
    std::optional<JpegWriter> writer;
    std::optional<SaveQueue> background;
    WhileWaiting whileWaiting;

    // A reference into the optional, so the setters change the held image in place.
    Image& Current() {
        if (!current) {
            throw ImagingError("there is no current image");
        }
        return *current;
    }
};

Imaging::Imaging(JpegWriting writing) : state_(std::make_unique<State>(writing)) {
}
Imaging::~Imaging() = default;

void Imaging::TakeImage(std::int32_t handle) {
    const StatusUpdate update(state_->status);
    std::optional<Image> image = ImageTable::instance().Find(handle);
    // An unknown handle throws and leaves the previous current image in place.
    if (!image) {
        throw ImagingError("no image has the handle " + std::to_string(handle));
    }
    state_->current = std::move(image);
}

std::int32_t Imaging::Status() const {
    return state_->status;
}

void Imaging::ReleaseImage() {
    const StatusUpdate update(state_->status);
    WaitUntilWritten();
    state_->current.reset();
}

void Imaging::WaitUntilWritten() {
    if (state_->background) {
        state_->background->WaitUntilWritten(state_->whileWaiting);
    }
}

std::int32_t Imaging::FailedWrites() const {
    // Writing at once keeps no count, so this is then 0.
    return state_->background ? static_cast<std::int32_t>(state_->background->FailedSaves()) : 0;
}

void Imaging::SetWhileWaiting(WhileWaiting whileWaiting) {
    state_->whileWaiting = std::move(whileWaiting);
}

float Imaging::HorizontalResolution() const {
    const StatusUpdate update(state_->status);
    return state_->Current().horizontalDpi;
}

float Imaging::VerticalResolution() const {
    const StatusUpdate update(state_->status);
    return state_->Current().verticalDpi;
}

void Imaging::SetHorizontalResolution(float& dpi) {
    const StatusUpdate update(state_->status);
    RequirePositive(dpi);
    state_->Current().horizontalDpi = dpi;
}

void Imaging::SetVerticalResolution(float& dpi) {
    const StatusUpdate update(state_->status);
    RequirePositive(dpi);
    state_->Current().verticalDpi = dpi;
}

void Imaging::ConvertTo24BppRGB() {
    const StatusUpdate update(state_->status);
    Image& image = state_->Current();
    // Already RGB: nothing changes and no pixels are copied.
    if (image.components() == 3) {
        return;
    }
    if (image.bitmap) {
        // A new bitmap replaces the pointer, since a Bitmap is never changed once made and the
        // viewer may hold this one.
        image.bitmap = std::make_shared<const Bitmap>(ToRgb(*image.bitmap));
    } else {
        // A drawing only changes its flags; its bands are converted when it is written.
        image.drawing = std::make_shared<const PageDrawing>(ToRgb(*image.drawing));
    }
}

void Imaging::ConvertTo8BppGrayscale() {
    const StatusUpdate update(state_->status);
    Image& image = state_->Current();
    if (image.components() == 1) {
        return;
    }
    if (image.bitmap) {
        image.bitmap = std::make_shared<const Bitmap>(ToGray(*image.bitmap));
    } else {
        image.drawing = std::make_shared<const PageDrawing>(ToGray(*image.drawing));
    }
}

void Imaging::SaveAsJPEG(const std::string& path, std::int32_t quality) {
    const StatusUpdate update(state_->status);
    const Image& image = state_->Current();
    // Densities are clamped here, so a resolution outside 1 to 65535 still saves, at the nearest
    // allowed density.
    JpegSave save{path, image, quality, JfifDensity(image.horizontalDpi),
                  JfifDensity(image.verticalDpi)};
    if (state_->background) {
        // What can be told now fails now.
        RequireJpegQuality(quality);
        state_->background->Add(std::move(save), state_->whileWaiting);
    } else {
        state_->writer->Write(save);
    }
}

} // namespace imaging
