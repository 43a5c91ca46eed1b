#include "imaging/PdfDocument.h"

#include "imaging/ImagingError.h"
#include "imaging/MupdfCall.h"
#include "imaging/PdfFile.h"

#include <climits>
#include <string>
#include <unordered_set>
#include <vector>

namespace imaging {

namespace {

// The page tree as MuPDF walks it when it looks a page up: a kid is a node of the tree when its
// type says so, or, with no type, when it has kids and no media box; any other kid is a page.
class PageTreeWalk {
public:
    PageTreeWalk(fz_context* context, pdf_document* document)
        : context_(context), document_(document) {}

    // The pages reachable from the root of the page tree. Every node's /Count is set to the
    // pages found under it, so that MuPDF, which trusts those counts, finds page n where the
    // walk counted it. A node met a second time (a cycle, or a node that two parents share) is
    // taken out of the kids that lead to it again, so every node is walked once and the count
    // cannot exceed the kids the file really lists.
    int CountPages() {
        pdf_obj* root = Mupdf(context_, [&] {
            return pdf_dict_getp(context_, pdf_trailer(context_, document_), "Root/Pages");
        });
        if (root == nullptr) {
            return 0;
        }
        FirstVisit(root);
        Enter(root);
        int pages = 0;
        while (!stack_.empty()) {
            Node& node = stack_.back();
            if (node.next < node.kidCount) {
                TakeNextKid(node);
                continue;
            }
            SetCount(node.node, node.pages);
            pages = node.pages;
            stack_.pop_back();
            if (!stack_.empty()) {
                stack_.back().pages = SaturatingSum(stack_.back().pages, pages);
            }
        }
        return pages;
    }

    // Whether the walk changed the tree: a count, or kids taken out.
    bool Repaired() const { return repaired_; }

private:
    struct Node {
        pdf_obj* node;
        pdf_obj* kids;
        int kidCount;
        int next = 0;
        int pages = 0;
    };

    static int SaturatingSum(int a, int b) { return a > INT_MAX - b ? INT_MAX : a + b; }

    void TakeNextKid(Node& parent) {
        pdf_obj* kid =
            Mupdf(context_, [&] { return pdf_array_get(context_, parent.kids, parent.next); });
        if (!IsTreeNode(kid)) {
            parent.pages = SaturatingSum(parent.pages, 1);
            ++parent.next;
            return;
        }
        if (!FirstVisit(kid)) {
            repaired_ = true;
            Mupdf(context_, [&] {
                pdf_array_delete(context_, parent.kids, parent.next);
                return 0;
            });
            --parent.kidCount;
            return;
        }
        ++parent.next;
        Enter(kid); // invalidates `parent`
    }

    void Enter(pdf_obj* node) {
        pdf_obj* kids =
            Mupdf(context_, [&] { return pdf_dict_get(context_, node, PDF_NAME(Kids)); });
        if (!FirstVisit(kids)) {
            // Kids that another node lists too: this node keeps none of its own.
            repaired_ = true;
            kids = Mupdf(context_,
                         [&] { return pdf_dict_put_array(context_, node, PDF_NAME(Kids), 0); });
        }
        const int count = Mupdf(context_, [&] { return pdf_array_len(context_, kids); });
        stack_.push_back(Node{node, kids, count});
    }

    bool IsTreeNode(pdf_obj* kid) {
        return Mupdf(context_, [&] {
            pdf_obj* type = pdf_dict_get(context_, kid, PDF_NAME(Type));
            if (type != nullptr) {
                return pdf_name_eq(context_, type, PDF_NAME(Pages)) != 0;
            }
            return pdf_dict_get(context_, kid, PDF_NAME(Kids)) != nullptr &&
                   pdf_dict_get(context_, kid, PDF_NAME(MediaBox)) == nullptr;
        });
    }

    // False when `object` is a reference to an object already walked. Only a reference can
    // lead to an object twice: an object written in place has one way to it.
    bool FirstVisit(pdf_obj* object) {
        const int number = Mupdf(context_, [&] {
            return pdf_is_indirect(context_, object) ? pdf_to_num(context_, object) : 0;
        });
        return number == 0 || visited_.insert(number).second;
    }

    void SetCount(pdf_obj* node, int pages) {
        const bool changed = Mupdf(context_, [&] {
            if (pdf_dict_get_int(context_, node, PDF_NAME(Count)) == pages) {
                return false;
            }
            pdf_dict_put_int(context_, node, PDF_NAME(Count), pages);
            return true;
        });
        repaired_ = repaired_ || changed;
    }

    fz_context* context_;
    pdf_document* document_;
    std::vector<Node> stack_;
    std::unordered_set<int> visited_;
    bool repaired_ = false;
};

} // namespace

PdfDocument::PdfDocument(fz_context* context, const PdfFile& file)
    : document_(nullptr, Drop{context}) {
    fz_stream* stream = nullptr;
    pdf_document* document = nullptr;
    int needsPassword = 0;
    bool failed = false;
    fz_var(stream);
    fz_var(document);
    fz_var(needsPassword);
    fz_var(failed);
    fz_try(context) {
        stream = file.OpenStream(context);
        document = pdf_open_document_with_stream(context, stream);
        needsPassword = pdf_needs_password(context, document);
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
    // The pages really there, not the count the document claims: a damaged file may be repaired
    // into a document without pages, and a page tree may claim billions of pages over one. A
    // tree found sound before is taken at its word, as a worker opening the file again every
    // few pages would otherwise walk all of it each time.
    if (file.pageTree() == PdfFile::PageTree::Sound) {
        pageCount_ = Mupdf(context, [&] { return pdf_count_pages(context, document); });
    } else {
        PageTreeWalk walk(context, document);
        pageCount_ = walk.CountPages();
        file.SetPageTree(walk.Repaired() ? PdfFile::PageTree::Repaired : PdfFile::PageTree::Sound);
    }
    if (pageCount_ <= 0) {
        throw ImagingError("the document has no pages");
    }
}

fz_document* PdfDocument::get() const {
    return &document_->super;
}

} // namespace imaging
