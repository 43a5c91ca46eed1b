#pragma once

#include <memory>
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace imaging {

class PdfFile;

// A parsed PDF file. Only PDF is read: MuPDF's handlers for other formats are never used.
class PdfDocument {
public:
    // Opens the PDF document in `file` with `context`; both must outlive the document. Throws
    // ImagingError for a file that cannot be read, is no PDF, needs a password or has no pages.
    PdfDocument(fz_context* context, const PdfFile& file);

    // The pages reachable in the document's page tree, whatever count the tree claims; page
    // n (from 0) of fz_load_page is the n-th of them.
    int PageCount() const { return pageCount_; }
    fz_document* get() const;

private:
    struct Drop {
        fz_context* context;
        void operator()(pdf_document* document) const noexcept {
            pdf_drop_document(context, document);
        }
    };

    std::unique_ptr<pdf_document, Drop> document_;
    int pageCount_ = 0;
};

} // namespace imaging
