#pragma once

#include <stdexcept>

namespace imaging {

// A failed operation of the viewer or the imaging control.
class ImagingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace imaging
