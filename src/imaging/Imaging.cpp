#include "Imaging.h"

#include "ImagingError.h"

namespace imaging {

struct Imaging::State {
    int status = 0;
};

Imaging::Imaging() : state_(std::make_unique<State>()) {
}
Imaging::~Imaging() = default;

void Imaging::TakeImage(int) {
    throw ImagingError("no image");
}
int Imaging::Status() const {
    return state_->status;
}
void Imaging::ReleaseImage() {
}
float Imaging::HorizontalResolution() const {
    return 0;
}
float Imaging::VerticalResolution() const {
    return 0;
}
void Imaging::SetHorizontalResolution(float&) {
}
void Imaging::SetVerticalResolution(float&) {
}
void Imaging::ConvertTo24BppRGB() {
}
void Imaging::ConvertTo8BppGrayscale() {
}
void Imaging::SaveAsJPEG(const std::string&, int) {
    throw ImagingError("no image");
}

} // namespace imaging
