#include "GdViewer.h"

#include "ImagingError.h"

namespace imaging {

struct GdViewer::State {
    int status = 0;
};

GdViewer::GdViewer() : state_(std::make_unique<State>()) {
}
GdViewer::~GdViewer() = default;

void GdViewer::OpenFile(const std::string&) {
    state_->status = 1;
}
int GdViewer::PageCount() const {
    return 0;
}
void GdViewer::ShowPage(int) {
}
int GdViewer::ImageHandle() {
    throw ImagingError("no page");
}
int GdViewer::Status() const {
    return state_->status;
}
void GdViewer::CloseDocument() {
}
void GdViewer::Clear() {
}

} // namespace imaging
