#pragma once

class QListWidget;
class QWidget;

namespace conversion {

// Converts the PDF files listed in `lvPhoto`: shows the progress window modally over `owner`,
// which starts the run about a second later, and returns once the user has closed it.
void StartConversion(QWidget* owner, QListWidget& lvPhoto);

} // namespace conversion
