#pragma once

#include <string>

namespace settings {

// The four user options, named by their keys in settings.ini. Their live copy is held by the
// settings dialog's controls; this record carries them from the file to the controls, and is a
// snapshot of the controls taken at the moment the run needs them.
struct Options {
    std::string txtOutputFolder;
    int sldJPGQuality = 75;
    bool rbJPG24bpp = true;
    bool rbJPG8bpp = false;
};

} // namespace settings
