#pragma once

#include <string>

// The four user options, named by their keys in settings.ini. Their live copy is held by the
// settings dialog's controls; this record is a snapshot taken at the moment they are needed.
struct Options {
    std::string txtOutputFolder;
    int sldJPGQuality = 75;
    bool rbJPG24bpp = true;
    bool rbJPG8bpp = false;
};
