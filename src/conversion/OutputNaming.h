#pragma once

#include "imaging/Imaging.h"
#include "settings/Options.h"

#include <cstdint>
#include <string>

namespace conversion {

// Naming the JPEG files of a conversion and saving the current page image under its name.
// Paths are split at the platform's separator only; every match is exact, with no case folding.

// The output folder followed by a separator unless it ends in one; a lone separator for an
// empty folder text.
std::string GetOutputFolderSlash(const settings::Options& options);

// The output folder text, unchanged.
std::string GetOutputFolder(const settings::Options& options);

// ".jpg".
std::string GetJPGExtension();

// One piece of `path`, by `mode`:
//  0: the text after the last "." (the extension), or "" when the path holds none;
//  1: the base name: the file name cut before its first ".";
//  2: the file name: the text after the last separator, the whole path when it holds none;
//  3: the path with every occurrence of the mode-2 piece removed (its folder, for a file path);
//  any other mode: "".
// Throws std::invalid_argument for modes 1 to 3 on an empty path and mode 1 on a path ending in
// a separator.
std::string SplitPath(const std::string& path, int mode);

// The output file for page `lngPageNo` of the document at `sourcePath`: the folder part, the
// base name, "-" and the page number when `lngPageNo` is 1 or more, and ".jpg".
std::string GetOutputFileName(const settings::Options& options, const std::string& sourcePath,
                              std::int32_t lngPageNo);

// Saves the current image of `Imaging1` under its output name, converted to the colour depth
// the options ask for and at their quality. False when the save failed here, which ends it; a
// file written in the background may still fail later, as Imaging1 counts.
bool SaveJPG(imaging::Imaging& Imaging1, const settings::Options& options,
             const std::string& sourcePath, std::int32_t lngPageNo);

} // namespace conversion
