// The imaging control writing its JPEG files in the background.

#include "imaging/GdViewer.h"
#include "imaging/Imaging.h"
#include "imaging/ImagingError.h"
#include "imaging/TestJpeg.h"
#include "imaging/TestPdf.h"
#include "support/FileWrites.h"
#include "support/TempFolder.h"

#include <QColor>
#include <QImage>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using imaging::Imaging;
using imaging::ImagingError;
using imaging::JpegWriting;
using testsupport::ReadJpeg;

namespace {

namespace fs = std::filesystem;

// A viewer on two US Letter pages, the first all red, the second all blue, and a control
// that writes in the background.
class BackgroundSaveTest : public testing::Test {
protected:
    // Writes and opens the two-page document before each test; without status 0 from the open, no
    // test has pages to take.
    void SetUp() override {
        const std::string pdf = folder.file("pages.pdf");
        testsupport::WriteFile(pdf,
                               testsupport::MakePdf({{.content = "1 0 0 rg 0 0 612 792 re f"},
                                                     {.content = "0 0 1 rg 0 0 612 792 re f"}}));
        viewer.OpenFile(pdf);
        ASSERT_EQ(viewer.Status(), 0);
    }

    // Renders the page in the viewer and hands its image handle to the given control, which then
    // holds that page for saving.
    void TakePage(Imaging& control, int page) {
        viewer.ShowPage(page);
        control.TakeImage(viewer.ImageHandle());
    }

    // The folder's entries other than the PDF.
    std::vector<std::string> Written() const {
        std::vector<std::string> names = testsupport::FolderEntries(folder.path());
        // Every document the tests write ends in .pdf, so only JPEG output and any leftover
        // temporary files remain in the list.
        std::erase_if(names, [](const std::string& name) { return name.ends_with(".pdf"); });
        return names;
    }

    testsupport::TempFolder folder;
    imaging::GdViewer viewer;
    // This control writes in the background, so a test reads its files only after ReleaseImage or
    // WaitUntilWritten.
    Imaging imaging1{JpegWriting::InBackground};
};

// A Letter page rendered at 110 dpi is 612 × 110 / 72 = 935 by 792 × 110 / 72 = 1210 pixels, with
// its centre at (467, 605). Each channel may be off by up to 8 for JPEG loss.
void ExpectColour(const std::string& path, QColor colour, QImage::Format format) {
    SCOPED_TRACE(path);
    const QImage jpeg = ReadJpeg(path);
    ASSERT_FALSE(jpeg.isNull()) << "a complete JPEG file";
    EXPECT_EQ(jpeg.size(), QSize(935, 1210));
    EXPECT_EQ(jpeg.format(), format);
    const QColor centre = jpeg.pixelColor(467, 605);
    EXPECT_NEAR(centre.red(), colour.red(), 8);
    EXPECT_NEAR(centre.green(), colour.green(), 8);
    EXPECT_NEAR(centre.blue(), colour.blue(), 8);
}

// Numbers start at 10, so every name has two digits: for 24 saves they run from page10.jpg to
// page33.jpg, and their order by name is the order they were made in.
std::vector<std::string> PageNames(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back("page" + std::to_string(10 + i) + ".jpg");
    }
    return names;
}

TEST_F(BackgroundSaveTest, EveryFileIsCompleteOnceTheImageIsReleasedOrTheControlIsGone) {
    // More saves than the control lets wait, so that some are still being written when the
    // last one is made.
    const std::vector<std::string> names = PageNames(24);
    // Each way of ending must wait for every queued write before returning, because the files are
    // checked right after.
    const std::vector<std::pair<const char*, std::function<void(std::unique_ptr<Imaging>&)>>>
        endings = {
            {"ReleaseImage", [](std::unique_ptr<Imaging>& control) { control->ReleaseImage(); }},
            {"destructor", [](std::unique_ptr<Imaging>& control) { control.reset(); }},
        };
    for (const auto& [ending, end] : endings) {
        SCOPED_TRACE(ending);
        auto control = std::make_unique<Imaging>(JpegWriting::InBackground);
        TakePage(*control, 1);
        for (const std::string& name : names) {
            control->SaveAsJPEG(folder.file(name), 75);
            EXPECT_EQ(control->Status(), 0);
        }
        end(control);

        EXPECT_EQ(Written(), names) << "every file, and no temporary one";
        for (const std::string& name : names) {
            ExpectColour(folder.file(name), Qt::red, QImage::Format_RGB32);
        }
        // The files are removed so that the second ending starts from a folder that holds only the
        // PDF.
        for (const std::string& name : names) {
            fs::remove(folder.file(name));
        }
    }
}

TEST_F(BackgroundSaveTest, SavesToOneNameAreWrittenInTheOrderTheyWereMade) {
    // A large red page that takes long to write, and a small blue one written in no time.
    const std::string pdf = folder.file("sizes.pdf");
    testsupport::WriteFile(
        pdf, testsupport::MakePdf(
                 {{.width = 1440, .height = 1440, .content = "1 0 0 rg 0 0 1440 1440 re f"},
                  {.width = 72, .height = 72, .content = "0 0 1 rg 0 0 72 72 re f"}}));
    viewer.OpenFile(pdf);
    const std::string path = folder.file("page.jpg");
    // Each round saves the large red page at quality 100 and then the small blue page at 75, both
    // to one path. If a slower write finished after a later one, a red 1440 × 110 / 72 =
    // 2200-pixel image would be left.
    for (int round = 0; round < 4; ++round) {
        TakePage(imaging1, 1);
        imaging1.SaveAsJPEG(path, 100);
        TakePage(imaging1, 2);
        imaging1.SaveAsJPEG(path, 75);
    }
    imaging1.ReleaseImage();

    const QImage jpeg = ReadJpeg(path);
    // 72 points at 110 dpi are 110 pixels, so a 110 by 110 image can only come from the blue page.
    EXPECT_EQ(jpeg.size(), QSize(110, 110)) << "the last save's page";
    EXPECT_NEAR(jpeg.pixelColor(55, 55).blue(), 255, 8);
    EXPECT_EQ(Written(), std::vector<std::string>{"page.jpg"});
}

TEST_F(BackgroundSaveTest, ASaveWritesTheImageAsItWasWhenSaved) {
    TakePage(imaging1, 1);
    imaging1.SaveAsJPEG(folder.file("red.jpg"), 90);
    // The conversion and the new resolution must not reach red.jpg, which is already queued, while
    // the grey save must carry the 300 dpi set before it.
    imaging1.ConvertTo8BppGrayscale();
    float dpi = 300;
    imaging1.SetHorizontalResolution(dpi);
    imaging1.SaveAsJPEG(folder.file("gray.jpg"), 90);
    TakePage(imaging1, 2);
    imaging1.SaveAsJPEG(folder.file("blue.jpg"), 90);
    imaging1.ReleaseImage();

    ExpectColour(folder.file("red.jpg"), Qt::red, QImage::Format_RGB32);
    // The red file keeps the 110 dpi of the rendering, not the 300 dpi set after its save.
    EXPECT_NEAR(testsupport::HorizontalDpi(ReadJpeg(folder.file("red.jpg"))), 110, 0.1);
    const QImage gray = ReadJpeg(folder.file("gray.jpg"));
    EXPECT_EQ(gray.format(), QImage::Format_Grayscale8);
    EXPECT_NEAR(qGray(gray.pixel(467, 605)), 76, 3); // 0.299 x 255
    EXPECT_NEAR(testsupport::HorizontalDpi(gray), 300, 0.1);
    ExpectColour(folder.file("blue.jpg"), Qt::blue, QImage::Format_RGB32);
}

TEST_F(BackgroundSaveTest, AFailedWriteLeavesNoFileAndIsCounted) {
    // Only full.jpg hits the simulated full disk; every other path writes normally.
    const testsupport::ScopedFullDisk fullDisk(
        [](const std::string& path) { return path.ends_with("/full.jpg"); });
    TakePage(imaging1, 1);
    // A failure in the background is not thrown and leaves Status at 0; it shows only in
    // FailedWrites once the writes are done.
    EXPECT_NO_THROW(imaging1.SaveAsJPEG(folder.file("missing/page.jpg"), 75));
    EXPECT_EQ(imaging1.Status(), 0);
    // Naming the file fails after the data has been written.
    fs::create_directories(folder.file("taken.jpg/inside"));
    EXPECT_NO_THROW(imaging1.SaveAsJPEG(folder.file("taken.jpg"), 75));
    // A name of 256 characters plus the extension, too long to create; this is the third failure.
    imaging1.SaveAsJPEG(folder.file(std::string(256, 'n') + ".jpg"), 75);
    imaging1.SaveAsJPEG(folder.file("full.jpg"), 75);
    imaging1.SaveAsJPEG(folder.file("good.jpg"), 75);
    // Waits for all five writes, so FailedWrites is final when it is read.
    imaging1.WaitUntilWritten();

    // The four failures are the missing folder, the name taken by a directory, the long name and
    // the full disk; only good.jpg succeeds.
    EXPECT_EQ(imaging1.FailedWrites(), 4);
    EXPECT_FALSE(fs::exists(folder.file("missing")));
    EXPECT_TRUE(fs::is_directory(folder.file("taken.jpg/inside")));
    // taken.jpg is the directory made above, not a written file.
    EXPECT_EQ(Written(), (std::vector<std::string>{"good.jpg", "taken.jpg"}))
        << "no part of a file, and no temporary one";
    ExpectColour(folder.file("good.jpg"), Qt::red, QImage::Format_RGB32);
}

TEST_F(BackgroundSaveTest, TheCallerIsCalledBackWhileItWaitsForTheFiles) {
    // Writes to paths ending in /held.jpg are held until Release is called.
    testsupport::HeldWrites held("/held.jpg");
    int calls = 0;
    imaging1.SetWhileWaiting([&] {
        // The write is let go only from here, so the wait ends only after a call.
        ++calls;
        if (held.Holding()) {
            held.Release();
        }
    });
    TakePage(imaging1, 2);
    imaging1.SaveAsJPEG(folder.file("held.jpg"), 75);
    // Only the callback releases the held write, so this wait can return only after at least one
    // call.
    imaging1.WaitUntilWritten();

    EXPECT_GT(calls, 0);
    EXPECT_EQ(imaging1.FailedWrites(), 0);
    ExpectColour(folder.file("held.jpg"), Qt::blue, QImage::Format_RGB32);
}

TEST_F(BackgroundSaveTest, WhatCanBeToldAtOnceStillFailsAtOnce) {
    // Errors that can be seen at the call, a quality of 0 or 101 or no image at all, are thrown at
    // once and set Status instead of being queued.
    for (const int quality : {0, 101}) {
        SCOPED_TRACE(quality);
        TakePage(imaging1, 1);
        EXPECT_THROW(imaging1.SaveAsJPEG(folder.file("quality.jpg"), quality), ImagingError);
        EXPECT_NE(imaging1.Status(), 0);
    }
    // After the release there is no image, so the next save has nothing to write.
    imaging1.ReleaseImage();
    EXPECT_THROW(imaging1.SaveAsJPEG(folder.file("none.jpg"), 75), ImagingError);
    EXPECT_NE(imaging1.Status(), 0);
    imaging1.ReleaseImage();
    // Nothing was written, not even part of a file.
    EXPECT_TRUE(Written().empty());
}

} // namespace
