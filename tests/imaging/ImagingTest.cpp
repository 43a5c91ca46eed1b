/*
 * Tests an imaging control that has taken a page image from a viewer: its resolution, grey and RGB
 * conversion, and saving as JPEG. TakenPageFixture gives each test a fresh 935 x 1210 image of a
 * 612 x 792 point page at 110 dpi, and a folder that already holds page.pdf. A failed call must
 * both throw ImagingError and set a nonzero Status, leave no stray files behind, and keep the
 * earlier state. ReadJpeg and the DPI helpers read the saved files back through Qt.
 */
#include "imaging/Imaging.h"

#include "imaging/GdViewer.h"
#include "imaging/ImagingError.h"
#include "imaging/TakenPageFixture.h"
#include "imaging/TestJpeg.h"
#include "imaging/TestPdf.h"
#include "support/FileWrites.h"
#include "support/TempFolder.h"

#include <QColor>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using imaging::ImagingError;
using testsupport::FolderEntries;
using testsupport::ReadJpeg;

namespace {

namespace fs = std::filesystem;

// An imaging control holding the 110 dpi image of a US Letter page with a red square.
using ImagingTest = testsupport::TakenPageFixture;

// Inside the red square, and on the white page beside it.
constexpr QPoint kInSquare(306, 904);
// A point on white paper, away from the square, so it must stay pure white in grey.
constexpr QPoint kOnWhite(306, 600);

TEST_F(ImagingTest, SavesTheImageAsRgbJpegWithItsResolution) {
    EXPECT_EQ(Imaging1.HorizontalResolution(), 110.0f);
    EXPECT_EQ(Imaging1.VerticalResolution(), 110.0f);

    const std::string path = folder.file("page.jpg");
    Imaging1.SaveAsJPEG(path, 90);
    EXPECT_EQ(Imaging1.Status(), 0);

    const QImage jpeg = ReadJpeg(path);
    ASSERT_FALSE(jpeg.isNull());
    // 612 x 110 / 72 is 935 and 792 x 110 / 72 is 1210.
    EXPECT_EQ(jpeg.width(), 935);
    EXPECT_EQ(jpeg.height(), 1210);
    // Qt reads a three-channel JPEG as RGB32, so this checks that the file was written in colour.
    EXPECT_EQ(jpeg.format(), QImage::Format_RGB32);
    // The density in the file header must match the 110 dpi resolution.
    EXPECT_NEAR(testsupport::HorizontalDpi(jpeg), 110, 0.1);
    EXPECT_NEAR(testsupport::VerticalDpi(jpeg), 110, 0.1);
    const QColor red = jpeg.pixelColor(kInSquare);
    EXPECT_GT(red.red(), 240);
    EXPECT_LT(red.green(), 15);
    EXPECT_LT(red.blue(), 15);
}

TEST_F(ImagingTest, ConvertsToGrayscaleByLuma) {
    Imaging1.ConvertTo8BppGrayscale();
    EXPECT_EQ(Imaging1.Status(), 0);
    const std::string path = folder.file("gray.jpg");
    Imaging1.SaveAsJPEG(path, 100);

    const QImage jpeg = ReadJpeg(path);
    ASSERT_FALSE(jpeg.isNull());
    EXPECT_EQ(jpeg.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(jpeg.size(), QSize(935, 1210));
    EXPECT_NEAR(qGray(jpeg.pixel(kInSquare)), 76, 3); // 0.299 x 255
    EXPECT_NEAR(qGray(jpeg.pixel(kOnWhite)), 255, 1);
}

TEST_F(ImagingTest, ConvertsGrayBackToRgb) {
    Imaging1.ConvertTo8BppGrayscale();
    Imaging1.ConvertTo24BppRGB();
    const std::string path = folder.file("rgb.jpg");
    Imaging1.SaveAsJPEG(path, 100);

    const QImage jpeg = ReadJpeg(path);
    ASSERT_FALSE(jpeg.isNull());
    EXPECT_EQ(jpeg.format(), QImage::Format_RGB32);
    const QColor pixel = jpeg.pixelColor(kInSquare);
    // Going back to RGB cannot bring the colour back: all three channels keep the grey value.
    EXPECT_NEAR(pixel.red(), 76, 3);
    EXPECT_NEAR(pixel.green(), 76, 3);
    EXPECT_NEAR(pixel.blue(), 76, 3);
}

TEST_F(ImagingTest, WritesTheResolutionHandedBackAsTheDensity) {
    // The resolutions are handed over as variables.
    float horizontal = 300;
    float vertical = 150;
    Imaging1.SetHorizontalResolution(horizontal);
    Imaging1.SetVerticalResolution(vertical);
    EXPECT_EQ(Imaging1.HorizontalResolution(), 300.0f);
    const std::string path = folder.file("dense.jpg");
    Imaging1.SaveAsJPEG(path, 75);

    const QImage jpeg = ReadJpeg(path);
    EXPECT_NEAR(testsupport::HorizontalDpi(jpeg), 300, 0.1);
    EXPECT_NEAR(testsupport::VerticalDpi(jpeg), 150, 0.1);
    // Setting a resolution changes only the density written to the file, never the pixel size.
    EXPECT_EQ(jpeg.size(), QSize(935, 1210));

    float zero = 0;
    // A zero resolution is refused, and the value already set stays.
    EXPECT_THROW(Imaging1.SetHorizontalResolution(zero), ImagingError);
    EXPECT_NE(Imaging1.Status(), 0);
    EXPECT_EQ(Imaging1.HorizontalResolution(), 300.0f);
}

TEST_F(ImagingTest, AHigherQualityGivesALargerFile) {
    Imaging1.SaveAsJPEG(folder.file("low.jpg"), 10);
    Imaging1.SaveAsJPEG(folder.file("high.jpg"), 95);
    // Only the quality differs between the two saves, so the file sizes reflect it alone.
    EXPECT_GT(fs::file_size(folder.file("high.jpg")), fs::file_size(folder.file("low.jpg")));
}

TEST_F(ImagingTest, ReplacesAnExistingFile) {
    const std::string path = folder.file("page.jpg");
    // A one-megabyte file that is not a JPEG, which the save must replace completely.
    testsupport::WriteFile(path, std::string(1'000'000, 'x'));
    Imaging1.SaveAsJPEG(path, 75);
    EXPECT_FALSE(ReadJpeg(path).isNull());
    EXPECT_LT(fs::file_size(path), 1'000'000u);
    // No temporary file is left beside the result.
    EXPECT_EQ(FolderEntries(folder.path()), (std::vector<std::string>{"page.jpg", "page.pdf"}));
}

TEST_F(ImagingTest, AFailedSaveLeavesNoFile) {
    // The save does not create missing folders.
    EXPECT_THROW(Imaging1.SaveAsJPEG(folder.file("missing/page.jpg"), 75), ImagingError);
    EXPECT_NE(Imaging1.Status(), 0);
    EXPECT_FALSE(fs::exists(folder.file("missing")));

    // The rename over a folder fails after the data has been written.
    fs::create_directories(folder.file("page.jpg/inside"));
    // A folder named page.jpg blocks the final rename; the folder stays and nothing else is left.
    EXPECT_THROW(Imaging1.SaveAsJPEG(folder.file("page.jpg"), 75), ImagingError);
    EXPECT_EQ(FolderEntries(folder.path()), (std::vector<std::string>{"page.jpg", "page.pdf"}));

    // The quality must be within 1 to 100; the values just outside that range are refused before
    // any file appears.
    for (const int quality : {0, 101}) {
        EXPECT_THROW(Imaging1.SaveAsJPEG(folder.file("quality.jpg"), quality), ImagingError);
        EXPECT_FALSE(fs::exists(folder.file("quality.jpg")));
    }

    // A name longer than the file system allows.
    EXPECT_THROW(Imaging1.SaveAsJPEG(folder.file(std::string(256, 'n') + ".jpg"), 75),
                 ImagingError);
    // Most file systems cap a name at 255 bytes, and the failed write leaves no partial file.
    EXPECT_EQ(FolderEntries(folder.path()), (std::vector<std::string>{"page.jpg", "page.pdf"}));

    // After every failure above, a good save still works and clears the status.
    Imaging1.SaveAsJPEG(folder.file("good.jpg"), 75);
    EXPECT_EQ(Imaging1.Status(), 0);
}

TEST_F(ImagingTest, AFullDiskLeavesNothingOfTheFileNorOfTheOneItWasToReplace) {
    const std::string path = folder.file("page.jpg");
    Imaging1.SaveAsJPEG(path, 75);
    // The predicate returns true for every path, so every write fails as if the disk were full.
    const testsupport::ScopedFullDisk fullDisk([](const std::string&) { return true; });
    EXPECT_THROW(Imaging1.SaveAsJPEG(folder.file("new.jpg"), 75), ImagingError);
    // Replacing an existing file under a full disk must fail without harming it.
    EXPECT_THROW(Imaging1.SaveAsJPEG(path, 75), ImagingError);
    EXPECT_NE(Imaging1.Status(), 0);
    EXPECT_EQ(FolderEntries(folder.path()), (std::vector<std::string>{"page.jpg", "page.pdf"}));
    EXPECT_FALSE(ReadJpeg(path).isNull()) << "the earlier file stays whole";
}

TEST_F(ImagingTest, KeepsItsImageAfterTheViewerClosed) {
    // The control owns its copy of the image, so closing and clearing the viewer does not affect
    // it.
    viewer.CloseDocument();
    viewer.Clear();
    Imaging1.SaveAsJPEG(folder.file("page.jpg"), 75);
    EXPECT_EQ(ReadJpeg(folder.file("page.jpg")).size(), QSize(935, 1210));
}

TEST_F(ImagingTest, OperationsOnTheImageFailWithoutOne) {
    // Releasing the image is not an error in itself.
    Imaging1.ReleaseImage();
    EXPECT_EQ(Imaging1.Status(), 0);

    float dpi = 110;
    // Every operation that needs an image, each with a name for the trace.
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"read A", [&] { Imaging1.HorizontalResolution(); }},
        {"read B", [&] { Imaging1.VerticalResolution(); }},
        {"hand back A", [&] { Imaging1.SetHorizontalResolution(dpi); }},
        {"hand back B", [&] { Imaging1.SetVerticalResolution(dpi); }},
        {"to RGB", [&] { Imaging1.ConvertTo24BppRGB(); }},
        {"to gray", [&] { Imaging1.ConvertTo8BppGrayscale(); }},
        {"save", [&] { Imaging1.SaveAsJPEG(folder.file("none.jpg"), 75); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        EXPECT_THROW(operation(), ImagingError);
        EXPECT_NE(Imaging1.Status(), 0);
    }
    // The failed save left no file.
    EXPECT_FALSE(fs::exists(folder.file("none.jpg")));
}

} // namespace
