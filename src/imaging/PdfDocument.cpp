#include "PdfDocument.h"

#include "ImagingError.h"

namespace imaging {

PdfDocument::PdfDocument(fz_context* context, const std::string& path)
    : document_(nullptr, Drop{context}) {
    pdf_document* document = nullptr;
    int needsPassword = 0;
    int pageCount = 0;
    bool failed = false;
    fz_var(document);
    fz_var(needsPassword);
    fz_var(pageCount);
    fz_try(context) {
        document = pdf_open_document(context, path.c_str());
        needsPassword = pdf_needs_password(context, document);
        if (!needsPassword) {
            // A damaged file may be repaired into a document without pages; counting them
            // here makes that known before anything is rendered.
            pageCount = fz_count_pages(context, &document->super);
        }
    }
    fz_catch(context) {
        failed = true;
    }

    document_.reset(document);
    if (failed) {
        throw ImagingError(fz_caught_message(context));
    }
    if (needsPassword) {
        throw ImagingError("the document needs a password");
    }
    if (pageCount <= 0) {
        throw ImagingError("the document has no pages");
    }
    pageCount_ = pageCount;
}

fz_document* PdfDocument::get() const {
    return &document_->super;
}

} // namespace imaging
