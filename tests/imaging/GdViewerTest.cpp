/*
 * Checks GdViewer, which opens a PDF and renders its current page into a three-channel bitmap that
 * imaging::ImageTable holds under an integer handle. The tests build documents with the MakePdf
 * and MakeRichPdf helpers, open them and fetch the bitmap through the handle. They compare sizes
 * and single pixels with values worked out from page points at the viewer's resolution. A bad
 * document must give a nonzero Status, no pages and page calls that throw, and a handle must stop
 * working once its page, document or viewer is gone. Tests marked SKIP_WITHOUT_CORPUS also open
 * real PDFs from a corpus folder.
 */
#include "imaging/GdViewer.h"

#include "imaging/ImageTable.h"
#include "imaging/Imaging.h"
#include "imaging/ImagingError.h"
#include "imaging/TestPdf.h"
#include "support/Corpus.h"
#include "support/TempFolder.h"

#include <QImage>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utility>

using imaging::GdViewer;
using imaging::ImagingError;
using testsupport::CorpusDocument;
using testsupport::DrawImage;
using testsupport::DrawText;
using testsupport::MakePdf;
using testsupport::MakeRichPdf;
using testsupport::TestPage;

namespace {

// Held as int, so the differences taken in Near can go below zero.
struct Pixel {
    int red, green, blue;
    bool operator==(const Pixel&) const = default;
};

void PrintTo(const Pixel& pixel, std::ostream* out) {
    *out << "(" << pixel.red << ", " << pixel.green << ", " << pixel.blue << ")";
}

// Whether `pixel` is within a small distance of `expected` in every colour.
testing::AssertionResult Near(const Pixel& pixel, const Pixel& expected) {
    // A pixel counts as near when each channel differs by at most 8; for example (250, 3, 0) is
    // near (255, 0, 0).
    const int tolerance = 8;
    if (std::abs(pixel.red - expected.red) <= tolerance &&
        std::abs(pixel.green - expected.green) <= tolerance &&
        std::abs(pixel.blue - expected.blue) <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << testing::PrintToString(pixel) << " is not near " << testing::PrintToString(expected);
}

const Pixel kWhite{255, 255, 255};
const Pixel kBlack{0, 0, 0};

class GdViewerTest : public testing::Test {
protected:
    std::string WritePdf(const std::string& name, const std::vector<TestPage>& pages) {
        return WriteDocument(name, MakePdf(pages));
    }

    std::string WriteDocument(const std::string& name, const std::string& content) {
        const std::string path = folder.file(name);
        testsupport::WriteFile(path, content);
        return path;
    }

    // Opens each document after a good one and expects it refused, leaving no page to show.
    void ExpectRefused(const std::vector<std::string>& documents) {
        const std::string good = WriteDocument("good.pdf", MakeRichPdf(testsupport::MixedPages()));
        for (const std::string& path : documents) {
            SCOPED_TRACE(path);
            viewer.OpenFile(good);
            ASSERT_EQ(viewer.Status(), 0);

            EXPECT_NO_THROW(viewer.OpenFile(path));
            EXPECT_NE(viewer.Status(), 0);
            EXPECT_EQ(viewer.PageCount(), 0);
            EXPECT_THROW(viewer.ImageHandle(), ImagingError);
            EXPECT_THROW(viewer.ShowPage(1), ImagingError);
        }
    }

    // The image of the viewer's current page, as the handle gives it.
    imaging::Bitmap ShownBitmap() {
        const auto image = imaging::ImageTable::instance().Find(viewer.ImageHandle());
        EXPECT_TRUE(image.has_value());
        return image ? *image->bitmap : imaging::Bitmap{};
    }

    // Samples are packed RGB, three bytes per pixel, in rows of exactly width pixels. At width
    // 935, pixel (306, 904) starts at (904 × 935 + 306) × 3 = 2,536,638.
    static Pixel PixelAt(const imaging::Bitmap& bitmap, int x, int y) {
        const auto at = static_cast<std::size_t>((y * bitmap.width + x) * 3);
        return {bitmap.samples[at], bitmap.samples[at + 1], bitmap.samples[at + 2]};
    }

    testsupport::TempFolder folder;
    GdViewer viewer;
};

// Checks a plain one-page document, the four mixed pages and 117 default pages.
TEST_F(GdViewerTest, CountsThePagesOfDocuments) {
    const std::vector<std::pair<std::string, int>> documents = {
        {WritePdf("one.pdf", {{}}), 1},
        {WriteDocument("mixed.pdf", MakeRichPdf(testsupport::MixedPages())), 4},
        {WritePdf("long.pdf", std::vector<TestPage>(117)), 117},
    };
    for (const auto& [path, pages] : documents) {
        SCOPED_TRACE(path);
        viewer.OpenFile(path);
        EXPECT_EQ(viewer.Status(), 0);
        EXPECT_EQ(viewer.PageCount(), pages);
    }
}

TEST_F(GdViewerTest, CountsThePagesOfRealDocuments) {
    SKIP_WITHOUT_CORPUS();
    const std::array<std::pair<const char*, int>, 4> documents = {{
        {"minimal-document.pdf", 1},
        {"pdflatex-4-pages.pdf", 4},
        {"habibi-rotated.pdf", 4},
        {"GeoTopo-komprimiert.pdf", 117},
    }};
    for (const auto& [name, pages] : documents) {
        SCOPED_TRACE(name);
        viewer.OpenFile(CorpusDocument(name));
        EXPECT_EQ(viewer.Status(), 0);
        EXPECT_EQ(viewer.PageCount(), pages);
    }
}

TEST_F(GdViewerTest, RendersALetterPageAt110DpiOntoWhite) {
    viewer.OpenFile(WritePdf("letter.pdf", {{.content = testsupport::kRedSquare}}));
    ASSERT_EQ(viewer.Status(), 0);

    const imaging::Bitmap bitmap = ShownBitmap();
    // 612 by 792 points at 110 dpi give 935 by 1210 pixels.
    EXPECT_EQ(bitmap.width, 935);
    EXPECT_EQ(bitmap.height, 1210);
    EXPECT_EQ(bitmap.components, 3);
    EXPECT_EQ(PixelAt(bitmap, 10, 10), (Pixel{255, 255, 255}));
    // The square spans 100 to 300 points from the lower left: its centre, 200 points in from
    // the left and 592 points down from the top, is about (306, 904) at 110 dpi.
    EXPECT_EQ(PixelAt(bitmap, 306, 904), (Pixel{255, 0, 0}));
    // Row 700 is about 458 points from the top, or 334 from the bottom, which is above the
    // square's top edge at 300.
    EXPECT_EQ(PixelAt(bitmap, 306, 700), (Pixel{255, 255, 255}));
}

TEST_F(GdViewerTest, RendersGreyAndColourImages) {
    // On a US Letter page: the colour image in the square from (72, 72) to (360, 360) points,
    // the grey one from (72, 432) to (360, 576).
    viewer.OpenFile(WriteDocument(
        "images.pdf", MakeRichPdf({{.content = DrawImage("Colour", 72, 72, 288, 288) +
                                               DrawImage("Grey", 72, 432, 288, 144)}})));
    ASSERT_EQ(viewer.Status(), 0);
    const imaging::Bitmap bitmap = ShownBitmap();

    // The middles of the quarters, in pixels from the top left at 110 dpi.
    EXPECT_TRUE(Near(PixelAt(bitmap, 220, 770), {255, 0, 0}));
    EXPECT_TRUE(Near(PixelAt(bitmap, 440, 770), {0, 255, 0}));
    EXPECT_TRUE(Near(PixelAt(bitmap, 220, 990), {0, 0, 255}));
    EXPECT_TRUE(Near(PixelAt(bitmap, 440, 990), kWhite));
    // The middles of the grey image's halves.
    const int dark = testsupport::kDarkGrey;
    const int light = testsupport::kLightGrey;
    // Row 440 is 288 points from the top, or 504 from the bottom: the middle of the grey image's
    // height, which runs from 432 to 576.
    EXPECT_TRUE(Near(PixelAt(bitmap, 220, 440), {dark, dark, dark}));
    EXPECT_TRUE(Near(PixelAt(bitmap, 440, 440), {light, light, light}));
    // Column 700 is about 458 points in, past the image's right edge at 360, so it stays white.
    EXPECT_TRUE(Near(PixelAt(bitmap, 700, 440), kWhite));
}

TEST_F(GdViewerTest, RendersTextInTheFontEmbeddedInTheDocument) {
    // At 144 points from (72, 432), each "A" of the embedded font is a square of 115.2 points,
    // the second 144 points to the right of the first.
    viewer.OpenFile(
        WriteDocument("text.pdf", MakeRichPdf({{.content = DrawText("AA", 144, 72, 432)}})));
    ASSERT_EQ(viewer.Status(), 0);
    const imaging::Bitmap bitmap = ShownBitmap();

    // Pixels from the top left at 110 dpi: the first square spans x 110 to 286 and y 374 to 550,
    // the second x 330 to 506.
    const std::vector<std::pair<int, int>> inside = {{198, 462}, {120, 384}, {276, 384},
                                                     {120, 540}, {276, 540}, {418, 462}};
    for (const auto& [x, y] : inside) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        EXPECT_TRUE(Near(PixelAt(bitmap, x, y), kBlack));
    }
    // Column 308 falls in the gap between the glyphs, which runs from 286 to 330, and rows 360 and
    // 564 lie just above and below the glyphs.
    const std::vector<std::pair<int, int>> outside = {{308, 462}, {198, 360}, {198, 564}};
    for (const auto& [x, y] : outside) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        EXPECT_TRUE(Near(PixelAt(bitmap, x, y), kWhite));
    }
}

// Each page is shown in turn and its bitmap size is compared with kMixedPageSizes, which lists the
// sizes in page order.
TEST_F(GdViewerTest, RendersEachPageAtItsOwnSizeAndTurn) {
    viewer.OpenFile(WriteDocument("mixed.pdf", MakeRichPdf(testsupport::MixedPages())));
    ASSERT_EQ(viewer.Status(), 0);
    ASSERT_EQ(viewer.PageCount(), 4);
    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE(page);
        viewer.ShowPage(page);
        const imaging::Bitmap bitmap = ShownBitmap();
        EXPECT_EQ(std::pair(bitmap.width, bitmap.height), testsupport::kMixedPageSizes[page - 1]);
    }
}

TEST_F(GdViewerTest, RendersARealLetterPageAt110Dpi) {
    SKIP_WITHOUT_CORPUS();
    viewer.OpenFile(CorpusDocument("cmyk-image.pdf"));
    ASSERT_EQ(viewer.Status(), 0);
    const imaging::Bitmap bitmap = ShownBitmap();
    EXPECT_EQ(bitmap.width, 935);
    EXPECT_EQ(bitmap.height, 1210);
}

TEST_F(GdViewerTest, RendersAtTheResolutionSetting) {
    viewer.pdfdpirendering = 72;
    viewer.OpenFile(WritePdf("letter.pdf", {{}}));
    const imaging::Bitmap bitmap = ShownBitmap();
    // At 72 dpi one point is one pixel, so a Letter page renders at exactly 612 by 792.
    EXPECT_EQ(bitmap.width, 612);
    EXPECT_EQ(bitmap.height, 792);
}

TEST_F(GdViewerTest, HonoursThePageRotation) {
    viewer.OpenFile(WritePdf("rotated.pdf",
                             {{.rotate = 90, .content = testsupport::kRedSquare}, {.rotate = 0}}));
    ASSERT_EQ(viewer.Status(), 0);
    imaging::Bitmap bitmap = ShownBitmap();
    // A quarter turn swaps the sides, giving an image 1210 wide and 935 high.
    EXPECT_EQ(bitmap.width, 1210);
    EXPECT_EQ(bitmap.height, 935);
    // Turned a quarter clockwise, the square's centre lies 200 points from the top and 200
    // points from the left edge.
    EXPECT_EQ(PixelAt(bitmap, 306, 306), (Pixel{255, 0, 0}));

    // The unturned second page comes back at the upright size, so the rotation is taken from each
    // page, not from the document.
    viewer.ShowPage(2);
    bitmap = ShownBitmap();
    EXPECT_EQ(bitmap.width, 935);
    EXPECT_EQ(bitmap.height, 1210);
}

TEST_F(GdViewerTest, HonoursTheRotationOfARealDocument) {
    SKIP_WITHOUT_CORPUS();
    viewer.OpenFile(CorpusDocument("habibi-rotated.pdf"));
    ASSERT_EQ(viewer.Status(), 0);
    imaging::Bitmap bitmap = ShownBitmap();
    // The first page renders wider than it is high, while the second has the same size standing
    // upright, 910 by 1287.
    EXPECT_EQ(bitmap.width, 1287);
    EXPECT_EQ(bitmap.height, 910);
    viewer.ShowPage(2);
    bitmap = ShownBitmap();
    EXPECT_EQ(bitmap.width, 910);
    EXPECT_EQ(bitmap.height, 1287);
}

TEST_F(GdViewerTest, BadDocumentsGiveAStatusAndNoPages) {
    const std::string whole = MakeRichPdf(testsupport::MixedPages());
    // A valid PNG saved under a .pdf name, and further below a folder of that name, show that
    // refusal goes by content and file type, not by extension.
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString(folder.file("picture.pdf")), "PNG"));
    std::filesystem::create_directory(folder.file("folder.pdf"));

    ExpectRefused({
        folder.file("missing.pdf"),
        WriteDocument("empty.pdf", ""),
        WriteDocument("text.pdf", "This is no PDF at all.\n"),
        WriteDocument("quarter.pdf", whole.substr(0, whole.size() / 4)),
        WriteDocument("half.pdf", whole.substr(0, whole.size() / 2)),
        WriteDocument("no-end.pdf", whole.substr(0, whole.rfind("/Type /Catalog"))),
        WriteDocument("broken.pdf", testsupport::BreakXrefAndPageTree(whole)),
        WriteDocument("locked.pdf",
                      testsupport::MakeEncryptedPdf(testsupport::MixedPages(), "secret")),
        WritePdf("nopages.pdf", {}),
        folder.file("picture.pdf"),
        folder.file("folder.pdf"),
    });
}

TEST_F(GdViewerTest, BadRealDocumentsGiveAStatusAndNoPages) {
    SKIP_WITHOUT_CORPUS();
    const std::string real = testsupport::ReadFile(CorpusDocument("minimal-document.pdf"));
    ExpectRefused({
        WriteDocument("truncated.pdf", real.substr(0, real.size() / 4)),
        CorpusDocument("unreadablemetadata.pdf"),
        CorpusDocument("libreoffice-writer-password.pdf"),
    });
}

// The same encrypted document opens when it has no open password and is refused when it has
// one, so it is the password that keeps it shut.
TEST_F(GdViewerTest, AnOpenPasswordKeepsAnEncryptedDocumentShut) {
    const std::vector<TestPage> pages = {
        {.content = DrawImage("Colour", 72, 72, 288, 288) + DrawText("A", 144, 72, 432)}};
    viewer.OpenFile(WriteDocument("open.pdf", testsupport::MakeEncryptedPdf(pages, "")));
    ASSERT_EQ(viewer.Status(), 0);
    const imaging::Bitmap bitmap = ShownBitmap();
    EXPECT_TRUE(Near(PixelAt(bitmap, 220, 770), {255, 0, 0}));
    EXPECT_TRUE(Near(PixelAt(bitmap, 198, 462), kBlack));

    ExpectRefused({WriteDocument("locked.pdf", testsupport::MakeEncryptedPdf(pages, "secret"))});
}

TEST_F(GdViewerTest, ANamedPipeIsNoDocumentAndIsNotWaitedFor) {
    const std::string pipe = folder.file("pipe.pdf");
    // Opening a FIFO for reading blocks until a writer appears, so a viewer that read it like a
    // file would hang this test instead of failing.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    viewer.OpenFile(pipe);
    EXPECT_NE(viewer.Status(), 0);
    EXPECT_EQ(viewer.PageCount(), 0);
}

TEST_F(GdViewerTest, PrintsNothingOfMuPDFsOwnOnABadDocument) {
    const std::string whole = MakeRichPdf(testsupport::MixedPages());
    const std::string broken =
        WriteDocument("broken.pdf", testsupport::BreakXrefAndPageTree(whole));
    const std::string truncated = WriteDocument("truncated.pdf", whole.substr(0, whole.size() / 2));

    // Standard error is captured across both refused opens, and nothing may have been printed to
    // it.
    testing::internal::CaptureStderr();
    viewer.OpenFile(broken);
    viewer.OpenFile(truncated);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(GdViewerTest, PrintsNothingOfMuPDFsOwnOnABadRealDocument) {
    SKIP_WITHOUT_CORPUS();
    const std::string real = testsupport::ReadFile(CorpusDocument("minimal-document.pdf"));
    const std::string truncated = WriteDocument("truncated.pdf", real.substr(0, real.size() / 2));

    testing::internal::CaptureStderr();
    viewer.OpenFile(CorpusDocument("unreadablemetadata.pdf"));
    viewer.OpenFile(truncated);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(GdViewerTest, RefusesAPageWhoseImageWouldBeTooLarge) {
    // 76,389 pixels wide at 110 dpi: more than a JPEG file can hold.
    viewer.OpenFile(WritePdf("banner.pdf", {{.width = 50000, .height = 72}, {}}));
    ASSERT_EQ(viewer.Status(), 0);
    EXPECT_THROW(viewer.ImageHandle(), ImagingError);
    EXPECT_NE(viewer.Status(), 0);

    // The failed page leaves the document usable: showing page 2 renders it and resets Status to
    // 0.
    viewer.ShowPage(2);
    EXPECT_EQ(ShownBitmap().width, 935);
    EXPECT_EQ(viewer.Status(), 0);
}

// Pages are numbered from 1: in a two-page document, 0 and 3 throw and 2 is accepted.
TEST_F(GdViewerTest, RefusesPagesTheDocumentDoesNotHave) {
    viewer.OpenFile(WritePdf("two.pdf", {{}, {}}));
    EXPECT_THROW(viewer.ShowPage(0), ImagingError);
    EXPECT_NE(viewer.Status(), 0);
    EXPECT_THROW(viewer.ShowPage(3), ImagingError);
    viewer.ShowPage(2);
    EXPECT_EQ(viewer.Status(), 0);
}

// After CloseDocument and Clear, the viewer reports no error and no pages, and it has no image to
// hand out.
TEST_F(GdViewerTest, ClosingEndsTheDocument) {
    viewer.OpenFile(WritePdf("two.pdf", {{}, {}}));
    viewer.CloseDocument();
    viewer.Clear();
    EXPECT_EQ(viewer.Status(), 0);
    EXPECT_EQ(viewer.PageCount(), 0);
    EXPECT_THROW(viewer.ImageHandle(), ImagingError);
}

// The document is kept while its path, size and modification time stay the same. Putting a
// file of the same size in its place and giving it the old modification time shows the kept
// document, which still reads the file it opened.
TEST_F(GdViewerTest, KeepsTheDocumentOfAnUnchangedFile) {
    // The two widths tell the documents apart: 612 points give 935 pixels, while 595 × 110 / 72 ≈
    // 909.03 comes out as 910.
    const std::string path = WritePdf("doc.pdf", {{.width = 612}});
    const auto modified = std::filesystem::last_write_time(path);
    viewer.OpenFile(path);
    viewer.CloseDocument();
    viewer.Clear();

    std::filesystem::rename(WritePdf("other.pdf", {{.width = 595}}), path);
    std::filesystem::last_write_time(path, modified);
    viewer.OpenFile(path);
    // Only the kept 612-point document gives 935, so the open did not read the file now lying at
    // the path.
    EXPECT_EQ(ShownBitmap().width, 935);

    // A one-second change of modification time alone is enough for the file to be opened afresh.
    std::filesystem::last_write_time(path, modified + std::chrono::seconds(1));
    viewer.OpenFile(path);
    EXPECT_EQ(ShownBitmap().width, 910);
}

TEST_F(GdViewerTest, OpensAChangedFileAfresh) {
    const std::string path = WritePdf("doc.pdf", {{}});
    viewer.OpenFile(path);
    EXPECT_EQ(viewer.PageCount(), 1);

    // The rewrite changes the file's content and size, so the next open reads three pages.
    testsupport::WriteFile(path, MakePdf({{}, {}, {}}));
    viewer.OpenFile(path);
    EXPECT_EQ(viewer.Status(), 0);
    EXPECT_EQ(viewer.PageCount(), 3);

    // Once the file is gone, opening fails even though its document was kept before.
    std::filesystem::remove(path);
    viewer.OpenFile(path);
    EXPECT_NE(viewer.Status(), 0);
    EXPECT_EQ(viewer.PageCount(), 0);
}

TEST_F(GdViewerTest, HandlesNameTheShownPageUntilItIsLetGo) {
    imaging::Imaging imaging1;
    viewer.OpenFile(WritePdf("two.pdf", {{}, {}}));
    // Handles are positive, and asking again for the same page gives the same handle.
    const std::int32_t first = viewer.ImageHandle();
    EXPECT_GT(first, 0);
    EXPECT_EQ(viewer.ImageHandle(), first);

    viewer.ShowPage(2);
    const std::int32_t second = viewer.ImageHandle();
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
    // Showing another page retires the first handle: TakeImage refuses it but accepts the new one.
    EXPECT_THROW(imaging1.TakeImage(first), ImagingError);
    EXPECT_NO_THROW(imaging1.TakeImage(second));

    viewer.CloseDocument();
    viewer.Clear();
    // Closing and clearing retires the current handle as well, and 0 is refused too.
    EXPECT_THROW(imaging1.TakeImage(second), ImagingError);
    EXPECT_THROW(imaging1.TakeImage(0), ImagingError);
}

TEST_F(GdViewerTest, HandlesEndWithTheViewer) {
    imaging::Imaging imaging1;
    std::int32_t handle = 0;
    {
        GdViewer other;
        other.OpenFile(WritePdf("one.pdf", {{}}));
        handle = other.ImageHandle();
        EXPECT_NO_THROW(imaging1.TakeImage(handle));
    }
    // Destroying the viewer ends its handles, so the handle taken inside the block is refused
    // afterwards.
    EXPECT_THROW(imaging1.TakeImage(handle), ImagingError);
}

} // namespace
