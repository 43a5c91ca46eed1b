#pragma once

#include "imaging/ImagingError.h"

#include <mupdf/fitz.h>

namespace imaging {

// Runs one MuPDF call inside fz_try and turns its error into ImagingError. `call` holds nothing
// that needs destroying, since MuPDF leaves it by a long jump.
template <class Call> auto Mupdf(fz_context* context, Call call) -> decltype(call()) {
    decltype(call()) result{};
    bool failed = false;
    fz_var(result);
    fz_var(failed);
    fz_try(context) {
        result = call();
    }
    fz_catch(context) {
        failed = true;
    }
    if (failed) {
        throw ImagingError(fz_caught_message(context));
    }
    return result;
}

} // namespace imaging
