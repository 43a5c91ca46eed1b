/*
 * Builds the JPEG output names from the options' folder text and a source path, and saves the
 * current page image under such a name. Paths are split with plain string searches for one
 * separator character. GetOutputFileName joins GetOutputFolderSlash, SplitPath mode 1 and
 * GetJPGExtension. SaveJPG builds the name before it touches the image, so a naming exception
 * becomes a false return and nothing is converted.
 */
#include "conversion/OutputNaming.h"

#include "platform/FileSystem.h"

#include <exception>
#include <stdexcept>

namespace conversion {

namespace {

constexpr char kSeparator = platform::kPathSeparator;

std::string FileNamePiece(const std::string& path) {
    const std::size_t last = path.rfind(kSeparator);
    return last == std::string::npos ? path : path.substr(last + 1);
}

std::string RemoveEvery(std::string text, const std::string& piece) {
    std::size_t position = 0;
    while ((position = text.find(piece, position)) != std::string::npos) {
        text.erase(position, piece.size());
    }
    return text;
}

void RequireNonEmpty(const std::string& path) {
    if (path.empty()) {
        throw std::invalid_argument("the path is empty");
    }
}

} // namespace

std::string GetOutputFolderSlash(const settings::Options& options) {
    std::string folder = options.txtOutputFolder;
    if (folder.empty() || folder.back() != kSeparator) {
        folder += kSeparator;
    }
    return folder;
}

std::string GetOutputFolder(const settings::Options& options) {
    return options.txtOutputFolder;
}

std::string GetJPGExtension() {
    return ".jpg";
}

std::string SplitPath(const std::string& path, int mode) {
    switch (mode) {
    case 0: {
        // The search covers the whole path, so a dot in a folder name counts: "/v1.2/readme" gives
        // "2/readme".
        const std::size_t dot = path.rfind('.');
        return dot == std::string::npos ? std::string() : path.substr(dot + 1);
    }
    case 1: {
        RequireNonEmpty(path);
        if (path.back() == kSeparator) {
            throw std::invalid_argument("the path names no file");
        }
        const std::string name = FileNamePiece(path);
        // With no dot, find gives npos and the whole name is kept; a leading dot, as in ".hidden",
        // gives "".
        return name.substr(0, name.find('.'));
    }
    case 2:
        RequireNonEmpty(path);
        return FileNamePiece(path);
    case 3: {
        const std::string name = SplitPath(path, 2);
        // Every match is removed, not only the last: "/docs/a.pdf" gives "/docs/", and
        // "/a.pdf/a.pdf" gives "//".
        return name.empty() ? path : RemoveEvery(path, name);
    }
    default:
        return {};
    }
}

std::string GetOutputFileName(const settings::Options& options, const std::string& sourcePath,
                              std::int32_t lngPageNo) {
    // Folder "/out", source "/docs/a.b.pdf" and page 3 give "/out/a-3.jpg"; page 0 gives
    // "/out/a.jpg".
    std::string name = GetOutputFolderSlash(options) + SplitPath(sourcePath, 1);
    if (lngPageNo >= 1) {
        name += '-';
        name += std::to_string(lngPageNo);
    }
    return name + GetJPGExtension();
}

bool SaveJPG(imaging::Imaging& Imaging1, const settings::Options& options,
             const std::string& sourcePath, std::int32_t lngPageNo) {
    try {
        const std::string name = GetOutputFileName(options, sourcePath, lngPageNo);
        float valueA = Imaging1.HorizontalResolution();
        float valueB = Imaging1.VerticalResolution();
        Imaging1.SetHorizontalResolution(valueA);
        Imaging1.SetVerticalResolution(valueB);
        if (options.rbJPG24bpp) {
            Imaging1.ConvertTo24BppRGB();
        }
        // When both flags are set, the grayscale conversion runs last and decides the saved depth.
        if (options.rbJPG8bpp) {
            Imaging1.ConvertTo8BppGrayscale();
        }
        Imaging1.SaveAsJPEG(name, static_cast<std::int32_t>(options.sldJPGQuality));
        return true;
    } catch (const std::exception&) {
        // The conversion goes on; the caller counts the page as not saved.
        return false;
    }
}

} // namespace conversion
