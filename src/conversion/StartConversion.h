#pragma once

#include "conversion/RunOptions.h"

class QListWidget;
class QWidget;

namespace conversion {

// Converts the PDF files listed in `lvPhoto` with the options `options` gives at each moment the
// run reads them: shows the progress window modally over `owner`, which starts the run about a
// second later, and returns once the user has closed it.
void StartConversion(QWidget* owner, QListWidget& lvPhoto, RunOptions options);

} // namespace conversion
