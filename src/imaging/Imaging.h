#pragma once

#include <memory>
#include <string>

namespace imaging {

// The imaging control: holds one current image, converts its colour depth and saves it as JPEG.
class Imaging {
public:
    Imaging();
    ~Imaging();
    Imaging(const Imaging&) = delete;
    Imaging& operator=(const Imaging&) = delete;

    // Makes the image behind `handle` (from GdViewer::ImageHandle) the current image.
    void TakeImage(int handle);
    // 0 when the last operation succeeded.
    int Status() const;
    void ReleaseImage();

    // The current image's resolution in dots per inch (values A and B).
    float HorizontalResolution() const;
    float VerticalResolution() const;
    void SetHorizontalResolution(float& dpi);
    void SetVerticalResolution(float& dpi);

    void ConvertTo24BppRGB();
    void ConvertTo8BppGrayscale();
    // Writes the current image to `path` as a JPEG of `quality` (1 to 100), replacing any file.
    void SaveAsJPEG(const std::string& path, int quality);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace imaging
