#include "PdfDocument.h"

#include "ImagingError.h"
#include "PdfFile.h"

namespace imaging {

PdfDocument::PdfDocument(fz_context* context, const PdfFile& file)
    : document_(nullptr, Drop{context}) {
    fz_stream* stream = nullptr;
    pdf_document* document = nullptr;
    int needsPassword = 0;
    int pageCount = 0;
    bool failed = false;
    fz_var(stream);
    fz_var(document);
    fz_var(needsPassword);
    fz_var(pageCount);
    fz_var(failed);
    fz_try(context) {
        stream = file.OpenStream(context);
        document = pdf_open_document_with_stream(context, stream);
        needsPassword = pdf_needs_password(context, document);
        if (!needsPassword) {
            // A damaged file may be repaired into a document without pages; counting them
            // here makes that known before anything is rendered.
            pageCount = fz_count_pages(context, &document->super);
        }
    }
    fz_always(context) {
        // The document keeps its own reference to the stream.
        fz_drop_stream(context, stream);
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
