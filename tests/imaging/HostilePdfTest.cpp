// Documents made to hold a converter: page trees that claim pages they do not have, and pages
// that take MuPDF very long to draw.

#include "imaging/GdViewer.h"
#include "imaging/ImageTable.h"
#include "imaging/ImagingError.h"
#include "imaging/ScopedPageTimeLimit.h"
#include "imaging/TestPdf.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using imaging::GdViewer;
using imaging::ImagingError;
using testsupport::MakePdfFromObjects;

namespace {

using namespace std::chrono_literals;

// The values index kFills, and in the test they also pick the sample within an RGB pixel: 0 for
// red, 1 for green, 2 for blue.
enum Colour { kRed, kGreen, kBlue };

// Each stream fills the whole 612 x 792 point page with one colour using the PDF fill operators,
// in the order of Colour.
const char* const kFills[] = {"1 0 0 rg 0 0 612 792 re f", "0 1 0 rg 0 0 612 792 re f",
                              "0 0 1 rg 0 0 612 792 re f"};

// A page object with its parent and the content stream at `contents`.
std::string Page(int parent, int contents) {
    // The parent and the contents are given as object numbers with generation 0.
    return "<< /Type /Page /Parent " + std::to_string(parent) +
           " 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(contents) + " 0 R >>";
}

std::string Fill(Colour colour) {
    // The stream body is exactly the fill, so /Length counts its bytes and not the newlines around
    // it.
    const std::string content = kFills[colour];
    return "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
           "\nendstream";
}

// The count is taken as text, so a case can claim any number whatever the kids hold, 2147483647
// included.
std::string Node(const std::string& kids, const std::string& count) {
    return "<< /Type /Pages /Kids [" + kids + "] /Count " + count + " >>";
}

// Objects 1 the catalogue, 2 the root of the page tree, then those of the case: the pages 10,
// 11 and 12 fill themselves in red, green and blue with the streams 20, 21 and 22.
std::string Document(const std::string& root, const std::vector<std::string>& more) {
    // Object n sits at index n-1 and anything unset stays null; the pages take 10 to 12 and the
    // streams 20 to 22.
    std::vector<std::string> objects(22, "null");
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[1] = root;
    for (int i = 0; i < 3; ++i) {
        // Every page names the root as parent, even where an inner node holds it.
        objects[9 + i] = Page(2, 20 + i);
        objects[19 + i] = Fill(static_cast<Colour>(i));
    }
    // more[i] becomes object 3+i, so a case's extra nodes are 3, 4, 5 and so on.
    for (std::size_t i = 0; i < more.size(); ++i) {
        objects[2 + i] = more[i];
    }
    return MakePdfFromObjects(objects);
}

struct TreeCase {
    const char* name;
    std::string pdf;
    std::vector<Colour> pages;
};
// gtest prints a failing case by its name instead of the bytes of its document.
void PrintTo(const TreeCase& c, std::ostream* out) {
    *out << c.name;
}

class PageTreeTest : public testing::TestWithParam<TreeCase> {
protected:
    testsupport::TempFolder folder;
    GdViewer viewer;
};

TEST_P(PageTreeTest, TheViewerHasThePagesTheTreeReallyHoldsInTheirOrder) {
    const std::string path = folder.file("tree.pdf");
    testsupport::WriteFile(path, GetParam().pdf);
    viewer.OpenFile(path);
    ASSERT_EQ(viewer.Status(), 0);
    // The expected count is the number of pages the kids really reach, never the /Count any node
    // claims.
    ASSERT_EQ(viewer.PageCount(), static_cast<int>(GetParam().pages.size()));

    for (int page = 1; page <= viewer.PageCount(); ++page) {
        SCOPED_TRACE(page);
        viewer.ShowPage(page);
        const auto image = imaging::ImageTable::instance().Find(viewer.ImageHandle());
        ASSERT_TRUE(image.has_value());
        const imaging::Bitmap& bitmap = *image->bitmap;
        // At 110 dpi the 612 x 792 page is 935 x 1210 pixels, so column 467 of row 605 is its
        // centre, at 3 samples per pixel.
        const auto centre = static_cast<std::size_t>((605 * bitmap.width + 467) * 3);
        const Colour expected = GetParam().pages[static_cast<std::size_t>(page - 1)];
        // For a green page, sample 1 must be 255 and sample 2, blue, must be 0.
        EXPECT_EQ(bitmap.samples[centre + expected], 255);
        EXPECT_EQ(bitmap.samples[centre + (expected + 1) % 3], 0);
    }
}

// Each case lists its pages in the order the kids reach them; a node reached again, through a loop
// back to the root or as a kid shared by two nodes, gives its pages only once.
INSTANTIATE_TEST_SUITE_P(
    Trees, PageTreeTest,
    testing::Values(
        TreeCase{
            "ClaimsTwoToThe31PagesOverOne", Document(Node("10 0 R", "2147483647"), {}), {kRed}},
        TreeCase{
            "ClaimsOneMoreThanItHas", Document(Node("10 0 R 11 0 R", "3"), {}), {kRed, kGreen}},
        TreeCase{"ClaimsFewerThanItHas",
                 Document(Node("10 0 R 11 0 R 12 0 R", "1"), {}),
                 {kRed, kGreen, kBlue}},
        // Trusting the inner count, MuPDF would look for the blue page as page 1001.
        TreeCase{"AnInnerNodeClaimsTooMany",
                 Document(Node("3 0 R 12 0 R", "1001"),
                          {"<< /Type /Pages /Parent 2 0 R /Kids [10 0 R 11 0 R] /Count 1000 >>"}),
                 {kRed, kGreen, kBlue}},
        TreeCase{"AKidLeadsBackToTheRoot",
                 Document(Node("10 0 R 3 0 R 11 0 R", "3"), {Node("2 0 R 12 0 R", "1000000")}),
                 {kRed, kBlue, kGreen}},
        TreeCase{"TwoKidsShareANode",
                 Document(Node("3 0 R 3 0 R 12 0 R", "5"), {Node("10 0 R 11 0 R", "2")}),
                 {kRed, kGreen, kBlue}},
        TreeCase{"TwoNodesShareTheirKids",
                 Document(Node("3 0 R 4 0 R", "4"),
                          {"<< /Type /Pages /Kids 5 0 R /Count 2 >>",
                           "<< /Type /Pages /Kids 5 0 R /Count 2 >>", "[10 0 R 12 0 R]"}),
                 {kRed, kBlue}}),
    [](const testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

// Node 3's only kid is the root, so the tree loops without ever reaching a page.
TEST(PageTreeTest, ATreeWithoutPagesIsNoDocument) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("empty.pdf");
    testsupport::WriteFile(path, Document(Node("3 0 R", "7"), {Node("2 0 R", "7")}));
    GdViewer viewer;
    viewer.OpenFile(path);
    EXPECT_NE(viewer.Status(), 0);
    EXPECT_EQ(viewer.PageCount(), 0);
}

// A page between two ordinary ones that would take MuPDF minutes or more to draw.
using MakeSlowDrawing = testsupport::SlowDrawing (*)(int);
// The parameter is a function that builds the slow drawing, with its content, resources and extra
// objects.
class SlowPageTest : public testing::TestWithParam<MakeSlowDrawing> {};

TEST_P(SlowPageTest, IsAbandonedAtTheTimeLimitAndThePagesAroundItRender) {
    // Two seconds instead of the usual limit, put back when the test ends.
    const testsupport::ScopedPageTimeLimit limit(2s);
    // The drawing's objects are numbered for a three-page document, matching the MakePdf call
    // below.
    const testsupport::SlowDrawing slow = GetParam()(testsupport::FirstExtraObject(3));
    SCOPED_TRACE(slow.name);
    testsupport::TempFolder folder;
    const std::string path = folder.file("slow.pdf");
    testsupport::WriteFile(
        path, testsupport::MakePdf({{.content = kFills[kRed]},
                                    {.content = slow.content, .resources = slow.resources},
                                    {.content = kFills[kBlue]}},
                                   slow.objects));
    GdViewer viewer;
    int waits = 0;
    // The callback counts the times the viewer lets the caller run while it waits for a page.
    viewer.SetWhileWaiting([&] { ++waits; });
    viewer.OpenFile(path);
    ASSERT_EQ(viewer.PageCount(), 3);

    // Page 1 is already shown once the file is open.
    EXPECT_GT(viewer.ImageHandle(), 0);
    viewer.ShowPage(2);
    // The abandoned page has no image, and the failure shows in the status.
    EXPECT_THROW(viewer.ImageHandle(), ImagingError);
    EXPECT_NE(viewer.Status(), 0);
    EXPECT_GT(waits, 0) << "the caller could answer while the page was drawn";
    // The page after the slow one renders normally, and the status goes back to 0.
    viewer.ShowPage(3);
    EXPECT_GT(viewer.ImageHandle(), 0);
    EXPECT_EQ(viewer.Status(), 0);
}

INSTANTIATE_TEST_SUITE_P(Drawings, SlowPageTest,
                         testing::Values(&testsupport::TinyStepTiling, &testsupport::NestedForms),
                         [](const testing::TestParamInfo<MakeSlowDrawing>& info) {
                             // The factory is called with 0 only to read its name.
                             return std::string(info.param(0).name);
                         });

} // namespace
