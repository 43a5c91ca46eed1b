// What a MuPDF context holds. The page workers open their document afresh once it has grown by
// some megabytes, so the count must follow every allocation, reallocation and free made through
// the context, and only those, and come back to where it was once everything made is dropped:
// a count that drifts up would have a worker open its document for every page.

#include "imaging/MupdfContext.h"

#include "imaging/PageRender.h"
#include "imaging/PdfDocument.h"
#include "imaging/PdfFile.h"
#include "imaging/TestPdf.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using imaging::MupdfContext;

namespace {

// Without a limit, so that nothing leaves the store unless it is emptied.
constexpr std::size_t kUnlimitedStore = 0;

TEST(MupdfContextTest, HeldFollowsWhatTheContextAllocatesReallocatesAndFrees) {
    MupdfContext context(kUnlimitedStore);
    MupdfContext other(kUnlimitedStore);
    const std::size_t start = context.Held();
    const std::size_t otherStart = other.Held();

    void* block = fz_malloc(context.get(), 1000);
    EXPECT_EQ(context.Held(), start + 1000);
    block = fz_realloc(context.get(), block, 5000);
    EXPECT_EQ(context.Held(), start + 5000);
    block = fz_realloc(context.get(), block, 10);
    EXPECT_EQ(context.Held(), start + 10);

    void* elsewhere = fz_malloc(other.get(), 3000);
    EXPECT_EQ(context.Held(), start + 10);
    EXPECT_EQ(other.Held(), otherStart + 3000);
    fz_free(other.get(), elsewhere);
    EXPECT_EQ(other.Held(), otherStart);

    fz_free(context.get(), block);
    EXPECT_EQ(context.Held(), start);
}

TEST(MupdfContextTest, ADocumentDrawnAndDroppedLeavesNothingHeld) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("drawn.pdf");
    testsupport::WriteFile(
        path,
        testsupport::MakePdf(
            {{.content = testsupport::kRedSquare},
             {.width = 300, .height = 200, .rotate = 90, .content = testsupport::kRedSquare}}));
    const auto file = imaging::PdfFile::Open(path);
    ASSERT_NE(file, nullptr);

    MupdfContext context(kUnlimitedStore);
    const std::size_t start = context.Held();
    {
        const imaging::PdfDocument document(context.get(), *file);
        for (int index = 0; index < document.PageCount(); ++index) {
            const imaging::LoadedPage page(context.get(), document.get(), index, 110);
            (void)page.Render(imaging::Rgb{}, std::size_t{8} << 20, {}, nullptr);
        }
        EXPECT_GT(context.Held(), start);
    }
    fz_empty_store(context.get());
    fz_purge_glyph_cache(context.get());
    EXPECT_EQ(context.Held(), start);
}

} // namespace
