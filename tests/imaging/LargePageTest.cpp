// Pages too large to be held whole are drawn band by band as their files are written; the file
// is the one the whole page gives, and MuPDF's memory stays within its budget.

#include "imaging/ColourConversion.h"
#include "imaging/GdViewer.h"
#include "imaging/ImageTable.h"
#include "imaging/ImagingError.h"
#include "imaging/JpegWriter.h"
#include "imaging/MemoryBudget.h"
#include "imaging/PdfFile.h"
#include "imaging/TestPdf.h"
#include "support/TempFolder.h"

#include <functional>
#include <gtest/gtest.h>

using imaging::Bitmap;
using imaging::GdViewer;
using imaging::Image;
using imaging::ImagingError;
using imaging::JpegSave;
using imaging::PageDrawing;
using testsupport::MakePdf;
using testsupport::ReadFile;
using testsupport::TestPage;

namespace {

// A page held whole, tall enough to be drawn in three bands, with something of everything that
// is drawn differently: a filled shape, a stroke across every band, text, and a small image
// stretched smoothly across a band's edge.
TestPage TallPageOfEverything() {
    // An inline image 4 samples wide and 3 high in 8-bit RGB, which makes 36 bytes.
    std::string image = "BI /W 4 /H 3 /CS /RGB /BPC 8 /I true ID ";
    for (int sample = 0; sample < 36; ++sample) {
        // The samples run from 40 to 250 in steps of 6.
        image += static_cast<char>(40 + sample * 6);
    }
    image += "\nEI";
    // At 110 dpi the 5000-point page is 7639 pixels tall and 935 wide.
    return {.width = 612,
            .height = 5000,
            .content = "0.2 0.6 0.9 rg 40 1900 300 500 re f "
                       "1 0 0 RG 3 w 20 20 m 590 4980 l S "
                       "BT /F1 36 Tf 0 0 0 rg 60 3040 Td (Velmora in bands) Tj ET "
                       "q 400 0 0 1200 150 2600 cm " +
                       image + " Q",
            .resources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
                         ">> >>"};
}

class LargePageTest : public testing::Test {
protected:
    std::string WritePdf(const std::string& name, const std::vector<TestPage>& pages,
                         const std::vector<std::string>& objects = {}) {
        const std::string path = folder.file(name);
        testsupport::WriteFile(path, MakePdf(pages, objects));
        return path;
    }

    testsupport::TempFolder folder;
    GdViewer viewer;
};

TEST_F(LargePageTest, APageDrawnInBandsGivesTheFileOfTheWholePage) {
    struct Case {
        const char* name;
        int backcolor; // 0x00BBGGRR
        imaging::Rgb background;
        std::function<Bitmap(const Bitmap&)> convertWhole;
        std::function<PageDrawing(const PageDrawing&)> convertDrawn;
        int quality;
    };
    // The conversions are generic, so one lambda works both on a whole Bitmap and on a drawing
    // made in bands.
    const auto same = [](const auto& image) { return image; };
    const auto gray = [](const auto& image) { return imaging::ToGray(image); };
    const auto grayThenRgb = [](const auto& image) {
        return imaging::ToRgb(imaging::ToGray(image));
    };
    const std::vector<Case> cases = {
        {"RGB", 0xFFFFFF, {}, same, same, 75},
        {"gray", 0xFFFFFF, {}, gray, gray, 90},
        {"gray made RGB again", 0xFFFFFF, {}, grayThenRgb, grayThenRgb, 30},
        {"on red", 0x0000FF, {255, 0, 0}, same, same, 100},
    };
    // The band size the writer uses on this machine, which sets how many bands the page needs.
    const std::size_t bandBytes = imaging::MemoryBudget::ThisMachine().band;
    const std::string pdf = WritePdf("page.pdf", {TallPageOfEverything()});
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        viewer.backcolor = test.backcolor;
        viewer.OpenFile(pdf);
        const auto rendered = imaging::ImageTable::instance().Find(viewer.ImageHandle());
        ASSERT_TRUE(rendered && rendered->bitmap);
        const Bitmap& whole = *rendered->bitmap;
        // 5000 x 110 / 72 rounds up to 7639.
        ASSERT_EQ(whole.height, 7639);
        // 935 x 7639 x 3 bytes is more than two bands and less than three, so the band path needs
        // exactly three.
        ASSERT_LT(whole.samples.size(), 3 * bandBytes);
        ASSERT_GT(whole.samples.size(), 2 * bandBytes);

        // The banded source reopens the file and draws page 0 at 110 dpi, with the case's
        // background and the whole bitmap's size.
        const auto drawing = std::make_shared<const PageDrawing>(test.convertDrawn(PageDrawing{
            imaging::PdfFile::Open(pdf), 0, 110, test.background, whole.width, whole.height}));
        imaging::JpegWriter writer(bandBytes);
        const std::string wholeFile = folder.file("whole.jpg");
        const std::string bandsFile = folder.file("bands.jpg");
        // Both saves use the same quality and settings, so only the source of the pixels differs.
        writer.Write(JpegSave{
            wholeFile,
            Image{std::make_shared<const Bitmap>(test.convertWhole(whole)), nullptr, 110, 110},
            test.quality, 110, 220});
        writer.Write(
            JpegSave{bandsFile, Image{nullptr, drawing, 110, 110}, test.quality, 110, 220});

        const std::string expected = ReadFile(wholeFile);
        EXPECT_GT(expected.size(), 1000u);
        // The files must be identical byte for byte; EXPECT_TRUE keeps a mismatch from printing
        // both files.
        EXPECT_TRUE(ReadFile(bandsFile) == expected);
    }
}

TEST_F(LargePageTest, APageWhoseImageWouldPassTheBudgetFailsAlone) {
    // A 1 KB image stream that claims 25,000 x 25,000 samples, which MuPDF decodes whole
    // (625 MB) to look their colours up.
    const std::string image = "<< /Type /XObject /Subtype /Image /Width 25000 /Height 25000 "
                              "/ColorSpace [/Indexed /DeviceRGB 1 <000000FFFFFF>] "
                              "/BitsPerComponent 8 /Length 1024 >>\n"
                              "stream\n" +
                              std::string(1024, '\x7f') + "\nendstream";
    // The image is drawn at 500 points square, whatever sample count it claims.
    const TestPage greedy{.content = "q 500 0 0 500 50 50 cm /Im1 Do Q",
                          .resources = "<< /XObject << /Im1 7 0 R >> >>"};
    viewer.OpenFile(
        WritePdf("greedy.pdf", {greedy, {.content = testsupport::kRedSquare}}, {image}));
    ASSERT_EQ(viewer.Status(), 0);
    // The peak is reset after opening, so it measures only the attempt to draw the greedy page.
    imaging::MupdfMemory::ResetPeak();

    EXPECT_THROW(viewer.ImageHandle(), ImagingError);
    EXPECT_NE(viewer.Status(), 0);
    // The page fails before MuPDF's memory goes past its budget.
    EXPECT_LE(imaging::MupdfMemory::Peak(), imaging::MupdfMemory::Budget());

    // The failure stays with its own page: the next page renders at full width.
    viewer.ShowPage(2);
    const auto next = imaging::ImageTable::instance().Find(viewer.ImageHandle());
    ASSERT_TRUE(next && next->bitmap);
    EXPECT_EQ(next->bitmap->width, 935);
}

} // namespace
