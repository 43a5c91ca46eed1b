#include "imaging/GdViewer.h"

#include "TestPdf.h"
#include "imaging/ImageTable.h"
#include "imaging/Imaging.h"
#include "imaging/ImagingError.h"
#include "support/TempFolder.h"

#include <QImage>
#include <array>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using imaging::GdViewer;
using imaging::ImagingError;
using testsupport::MakePdf;
using testsupport::TestPage;

namespace {

const std::string kCorpus = VELMORA_CORPUS_DIR;

struct Pixel {
    int red, green, blue;
    bool operator==(const Pixel&) const = default;
};

class GdViewerTest : public testing::Test {
protected:
    std::string WritePdf(const std::string& name, const std::vector<TestPage>& pages) {
        const std::string path = folder.file(name);
        testsupport::WriteFile(path, MakePdf(pages));
        return path;
    }

    // The image of the viewer's current page, as the handle gives it.
    imaging::Bitmap ShownBitmap() {
        const auto image = imaging::ImageTable::instance().Find(viewer.ImageHandle());
        EXPECT_TRUE(image.has_value());
        return image ? *image->bitmap : imaging::Bitmap{};
    }

    static Pixel PixelAt(const imaging::Bitmap& bitmap, int x, int y) {
        const auto at = static_cast<std::size_t>((y * bitmap.width + x) * 3);
        return {bitmap.samples[at], bitmap.samples[at + 1], bitmap.samples[at + 2]};
    }

    testsupport::TempFolder folder;
    GdViewer viewer;
};

TEST_F(GdViewerTest, CountsThePagesOfRealDocuments) {
    const std::array<std::pair<const char*, int>, 4> documents = {{
        {"minimal-document.pdf", 1},
        {"pdflatex-4-pages.pdf", 4},
        {"habibi-rotated.pdf", 4},
        {"GeoTopo-komprimiert.pdf", 117},
    }};
    for (const auto& [name, pages] : documents) {
        SCOPED_TRACE(name);
        viewer.OpenFile(kCorpus + "/" + name);
        EXPECT_EQ(viewer.Status(), 0);
        EXPECT_EQ(viewer.PageCount(), pages);
    }
}

TEST_F(GdViewerTest, RendersALetterPageAt110DpiOntoWhite) {
    viewer.OpenFile(WritePdf("letter.pdf", {{.content = testsupport::kRedSquare}}));
    ASSERT_EQ(viewer.Status(), 0);

    const imaging::Bitmap bitmap = ShownBitmap();
    EXPECT_EQ(bitmap.width, 935);
    EXPECT_EQ(bitmap.height, 1210);
    EXPECT_EQ(bitmap.components, 3);
    EXPECT_EQ(PixelAt(bitmap, 10, 10), (Pixel{255, 255, 255}));
    // The square spans 100 to 300 points from the lower left: its centre, 200 points in from
    // the left and 592 points down from the top, is about (306, 904) at 110 dpi.
    EXPECT_EQ(PixelAt(bitmap, 306, 904), (Pixel{255, 0, 0}));
    EXPECT_EQ(PixelAt(bitmap, 306, 700), (Pixel{255, 255, 255}));
}

TEST_F(GdViewerTest, RendersARealLetterPageAt110Dpi) {
    viewer.OpenFile(kCorpus + "/cmyk-image.pdf");
    ASSERT_EQ(viewer.Status(), 0);
    const imaging::Bitmap bitmap = ShownBitmap();
    EXPECT_EQ(bitmap.width, 935);
    EXPECT_EQ(bitmap.height, 1210);
}

TEST_F(GdViewerTest, RendersAtTheResolutionSetting) {
    viewer.pdfdpirendering = 72;
    viewer.OpenFile(WritePdf("letter.pdf", {{}}));
    const imaging::Bitmap bitmap = ShownBitmap();
    EXPECT_EQ(bitmap.width, 612);
    EXPECT_EQ(bitmap.height, 792);
}

TEST_F(GdViewerTest, HonoursThePageRotation) {
    viewer.OpenFile(WritePdf("rotated.pdf",
                             {{.rotate = 90, .content = testsupport::kRedSquare}, {.rotate = 0}}));
    ASSERT_EQ(viewer.Status(), 0);
    imaging::Bitmap bitmap = ShownBitmap();
    EXPECT_EQ(bitmap.width, 1210);
    EXPECT_EQ(bitmap.height, 935);
    // Turned a quarter clockwise, the square's centre lies 200 points from the top and 200
    // points from the left edge.
    EXPECT_EQ(PixelAt(bitmap, 306, 306), (Pixel{255, 0, 0}));

    viewer.ShowPage(2);
    bitmap = ShownBitmap();
    EXPECT_EQ(bitmap.width, 935);
    EXPECT_EQ(bitmap.height, 1210);
}

TEST_F(GdViewerTest, HonoursTheRotationOfARealDocument) {
    viewer.OpenFile(kCorpus + "/habibi-rotated.pdf");
    ASSERT_EQ(viewer.Status(), 0);
    imaging::Bitmap bitmap = ShownBitmap();
    EXPECT_EQ(bitmap.width, 1287);
    EXPECT_EQ(bitmap.height, 910);
    viewer.ShowPage(2);
    bitmap = ShownBitmap();
    EXPECT_EQ(bitmap.width, 910);
    EXPECT_EQ(bitmap.height, 1287);
}

TEST_F(GdViewerTest, BadDocumentsGiveAStatusAndNoPages) {
    const std::string real = testsupport::ReadFile(kCorpus + "/minimal-document.pdf");
    testsupport::WriteFile(folder.file("empty.pdf"), "");
    testsupport::WriteFile(folder.file("text.pdf"), "This is no PDF at all.\n");
    testsupport::WriteFile(folder.file("truncated.pdf"), real.substr(0, real.size() / 4));
    testsupport::WriteFile(folder.file("nopages.pdf"), MakePdf({}));
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString(folder.file("picture.pdf")), "PNG"));
    std::filesystem::create_directory(folder.file("folder.pdf"));

    const std::array<std::string, 9> documents = {
        folder.file("missing.pdf"),
        folder.file("empty.pdf"),
        folder.file("text.pdf"),
        folder.file("truncated.pdf"),
        folder.file("nopages.pdf"),
        folder.file("picture.pdf"),
        folder.file("folder.pdf"),
        kCorpus + "/unreadablemetadata.pdf",
        kCorpus + "/libreoffice-writer-password.pdf",
    };
    for (const std::string& path : documents) {
        SCOPED_TRACE(path);
        viewer.OpenFile(kCorpus + "/minimal-document.pdf");
        ASSERT_EQ(viewer.Status(), 0);

        EXPECT_NO_THROW(viewer.OpenFile(path));
        EXPECT_NE(viewer.Status(), 0);
        EXPECT_EQ(viewer.PageCount(), 0);
        EXPECT_THROW(viewer.ImageHandle(), ImagingError);
        EXPECT_THROW(viewer.ShowPage(1), ImagingError);
    }
}

TEST_F(GdViewerTest, ANamedPipeIsNoDocumentAndIsNotWaitedFor) {
    const std::string pipe = folder.file("pipe.pdf");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    viewer.OpenFile(pipe);
    EXPECT_NE(viewer.Status(), 0);
    EXPECT_EQ(viewer.PageCount(), 0);
}

TEST_F(GdViewerTest, PrintsNothingOfMuPDFsOwnOnABadDocument) {
    const std::string real = testsupport::ReadFile(kCorpus + "/minimal-document.pdf");
    testsupport::WriteFile(folder.file("truncated.pdf"), real.substr(0, real.size() / 2));

    testing::internal::CaptureStderr();
    viewer.OpenFile(kCorpus + "/unreadablemetadata.pdf");
    viewer.OpenFile(folder.file("truncated.pdf"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(GdViewerTest, RefusesAPageWhoseImageWouldBeTooLarge) {
    // 76,389 pixels wide at 110 dpi: more than a JPEG file can hold.
    viewer.OpenFile(WritePdf("banner.pdf", {{.width = 50000, .height = 72}, {}}));
    ASSERT_EQ(viewer.Status(), 0);
    EXPECT_THROW(viewer.ImageHandle(), ImagingError);
    EXPECT_NE(viewer.Status(), 0);

    viewer.ShowPage(2);
    EXPECT_EQ(ShownBitmap().width, 935);
    EXPECT_EQ(viewer.Status(), 0);
}

TEST_F(GdViewerTest, RefusesPagesTheDocumentDoesNotHave) {
    viewer.OpenFile(WritePdf("two.pdf", {{}, {}}));
    EXPECT_THROW(viewer.ShowPage(0), ImagingError);
    EXPECT_NE(viewer.Status(), 0);
    EXPECT_THROW(viewer.ShowPage(3), ImagingError);
    viewer.ShowPage(2);
    EXPECT_EQ(viewer.Status(), 0);
}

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
    const std::string path = WritePdf("doc.pdf", {{.width = 612}});
    const auto modified = std::filesystem::last_write_time(path);
    viewer.OpenFile(path);
    viewer.CloseDocument();
    viewer.Clear();

    std::filesystem::rename(WritePdf("other.pdf", {{.width = 595}}), path);
    std::filesystem::last_write_time(path, modified);
    viewer.OpenFile(path);
    EXPECT_EQ(ShownBitmap().width, 935);

    std::filesystem::last_write_time(path, modified + std::chrono::seconds(1));
    viewer.OpenFile(path);
    EXPECT_EQ(ShownBitmap().width, 910);
}

TEST_F(GdViewerTest, OpensAChangedFileAfresh) {
    const std::string path = WritePdf("doc.pdf", {{}});
    viewer.OpenFile(path);
    EXPECT_EQ(viewer.PageCount(), 1);

    testsupport::WriteFile(path, MakePdf({{}, {}, {}}));
    viewer.OpenFile(path);
    EXPECT_EQ(viewer.Status(), 0);
    EXPECT_EQ(viewer.PageCount(), 3);

    std::filesystem::remove(path);
    viewer.OpenFile(path);
    EXPECT_NE(viewer.Status(), 0);
    EXPECT_EQ(viewer.PageCount(), 0);
}

TEST_F(GdViewerTest, HandlesNameTheShownPageUntilItIsLetGo) {
    imaging::Imaging imaging1;
    viewer.OpenFile(WritePdf("two.pdf", {{}, {}}));
    const std::int32_t first = viewer.ImageHandle();
    EXPECT_GT(first, 0);
    EXPECT_EQ(viewer.ImageHandle(), first);

    viewer.ShowPage(2);
    const std::int32_t second = viewer.ImageHandle();
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
    EXPECT_THROW(imaging1.TakeImage(first), ImagingError);
    EXPECT_NO_THROW(imaging1.TakeImage(second));

    viewer.CloseDocument();
    viewer.Clear();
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
    EXPECT_THROW(imaging1.TakeImage(handle), ImagingError);
}

} // namespace
