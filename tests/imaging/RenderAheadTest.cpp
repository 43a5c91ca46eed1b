// The viewer rendering pages ahead on its worker threads: whatever is rendered ahead, each page
// asked for is that page, rendered as the viewer is set at the time, from the file it opened.

#include "imaging/GdViewer.h"
#include "imaging/ImageTable.h"
#include "imaging/ImagingError.h"
#include "imaging/TestPdf.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

using imaging::GdViewer;
using imaging::ImagingError;
using testsupport::MakePdf;
using testsupport::TestPage;

namespace {

// More pages than the viewer renders ahead on any machine this runs on.
constexpr int kPageCount = 40;

// Page k is k inches wide and one inch tall, so its width tells which page it is.
std::vector<TestPage> PagesOfGrowingWidth() {
    std::vector<TestPage> pages;
    for (int k = 1; k <= kPageCount; ++k) {
        pages.push_back({.width = 72.0 * k, .height = 72});
    }
    return pages;
}

class RenderAheadTest : public testing::Test {
protected:
    std::string WritePdf(const std::string& name, const std::vector<TestPage>& pages) {
        const std::string path = folder.file(name);
        testsupport::WriteFile(path, MakePdf(pages));
        return path;
    }

    imaging::Bitmap PageBitmap(int page) {
        viewer.ShowPage(page);
        const auto image = imaging::ImageTable::instance().Find(viewer.ImageHandle());
        EXPECT_TRUE(image.has_value());
        return image ? *image->bitmap : imaging::Bitmap{};
    }

    testsupport::TempFolder folder;
    GdViewer viewer;
};

TEST_F(RenderAheadTest, EachPageAskedForIsThatPageInWhateverOrder) {
    viewer.OpenFile(WritePdf("widths.pdf", PagesOfGrowingWidth()));
    ASSERT_EQ(viewer.PageCount(), kPageCount);

    std::vector<int> order;
    for (int page = 1; page <= kPageCount; ++page) {
        order.push_back(page);
    }
    // Back, far ahead, back to the start, the end, then the middle.
    order.insert(order.end(), {3, 30, 1, kPageCount, 17, 18, 2});
    for (const int page : order) {
        SCOPED_TRACE(page);
        EXPECT_EQ(PageBitmap(page).width, 110 * page);
        EXPECT_EQ(viewer.Status(), 0);
    }
}

TEST_F(RenderAheadTest, APageAskedForAfterTheSettingsChangedIsRenderedWithThem) {
    viewer.OpenFile(WritePdf("widths.pdf", PagesOfGrowingWidth()));
    EXPECT_EQ(PageBitmap(1).width, 110);

    viewer.pdfdpirendering = 72;
    EXPECT_EQ(PageBitmap(2).width, 2 * 72);

    viewer.backcolor = 0x0000FF; // red, as 0x00BBGGRR
    const imaging::Bitmap red = PageBitmap(3);
    EXPECT_EQ(red.width, 3 * 72);
    EXPECT_EQ(std::vector<unsigned char>(red.samples.begin(), red.samples.begin() + 3),
              (std::vector<unsigned char>{255, 0, 0}));
}

TEST_F(RenderAheadTest, PagesComeFromTheFileThatWasOpened) {
    const std::string path = WritePdf("doc.pdf", {{.width = 612}, {.width = 612}});
    viewer.OpenFile(path);
    // Another file takes the name before any page is rendered.
    std::filesystem::rename(WritePdf("other.pdf", {{.width = 595}, {.width = 595}}), path);

    EXPECT_EQ(PageBitmap(1).width, 935);
    EXPECT_EQ(PageBitmap(2).width, 935);
}

TEST_F(RenderAheadTest, APageThatFailsWhileRenderedAheadFailsWhenAskedFor) {
    // Taller than a JPEG file can be.
    viewer.OpenFile(WritePdf("banner.pdf", {{}, {.width = 72, .height = 50000}, {}}));
    EXPECT_EQ(PageBitmap(1).width, 935);

    viewer.ShowPage(2);
    EXPECT_THROW(viewer.ImageHandle(), ImagingError);
    EXPECT_NE(viewer.Status(), 0);

    EXPECT_EQ(PageBitmap(3).width, 935);
    EXPECT_EQ(viewer.Status(), 0);
}

} // namespace
