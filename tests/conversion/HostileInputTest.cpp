// The run over documents made to hold it and over saves that fail: it follows the pages really
// there, gives up a page that draws too long while its window keeps answering, takes a Cancel
// press while the last files are written, and never calls a run that lost a page completed.

#include "conversion/ConversionRunFixture.h"
#include "conversion/RunWatcher.h"
#include "conversion/frmProgress.h"
#include "imaging/ScopedPageTimeLimit.h"
#include "imaging/TestJpeg.h"
#include "imaging/TestPdf.h"
#include "support/FileWrites.h"
#include "support/OrdinaryUser.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using conversion::frmProgress;

namespace fs = std::filesystem;
using testsupport::ExpectPageColour;
using testsupport::FilledPages;
using testsupport::kBlue;
using testsupport::kRed;
using testsupport::RunRecord;
using testsupport::Snapshot;

using ConversionRunTest = testsupport::ConversionRunFixture;

namespace {

using namespace std::chrono_literals;

// The status the run shows when a document could not be opened; the page-count test expects it
// never to appear, and the slow-page test expects it for the page that was given up.
const char* const kOpeningFailed = "Status: Opening PDF failed...";

// Expects every entry of `folder` to be a whole JPEG file.
void ExpectOnlyWholeJpegs(const std::string& folder) {
    // Every entry of the folder counts, so any name not ending in ".jpg", and any leftover partial
    // file that ReadJpeg returns as a null image, fails the test.
    for (const std::string& name : testsupport::FolderEntries(folder)) {
        EXPECT_TRUE(name.ends_with(".jpg")) << name;
        EXPECT_FALSE(testsupport::ReadJpeg(folder + "/" + name).isNull()) << name;
    }
}

// A page tree that claims more pages than it holds.
struct ClaimCase {
    // Used only to name the instantiated test, through PrintTo and the name generator.
    const char* name;
    // The pages the document really holds, one page filled with each colour.
    std::vector<QColor> pages;
    // The text put in place of the true page count in the page tree.
    const char* claim;
    // The output names expected, in the order OutputFiles gives them.
    std::vector<std::string> files;
};
void PrintTo(const ClaimCase& c, std::ostream* out) {
    *out << c.name;
}

class PageCountTest : public ConversionRunTest, public testing::WithParamInterface<ClaimCase> {};

TEST_P(PageCountTest, TheRunConvertsThePagesReallyThere) {
    std::string pdf = testsupport::MakePdf(FilledPages(GetParam().pages));
    const std::string count = "/Count " + std::to_string(GetParam().pages.size());
    // MakePdf writes the true count as "/Count N"; find locates its first occurrence and replace
    // swaps it, so "/Count 2" becomes "/Count 3". If that text were absent, find would give npos
    // and replace would throw std::out_of_range.
    pdf.replace(pdf.find(count), count.size(), std::string("/Count ") + GetParam().claim);
    List({WritePdf("claims.pdf", pdf)});

    const RunRecord run = RunConversion();

    // Every snapshot is checked, not only the last, so an open failure that was shown briefly and
    // then replaced still fails the test.
    for (const Snapshot& shown : run.trace) {
        EXPECT_NE(shown.status, kOpeningFailed);
    }
    EXPECT_EQ(run.trace.back().status, "Status: Completed.");
    // One real page gives a name with no suffix, and two give "-1" and "-2", so the names show
    // which path the run took whatever the claim said.
    EXPECT_EQ(OutputFiles(), GetParam().files);
    // Only the last real page is checked for colour, so a run that stopped short of it, or wrote
    // something else under its name, fails.
    ExpectPageColour(out + "/" + GetParam().files.back(), GetParam().pages.back());
    // A completed run hands the output folder to the desktop exactly once, as an "open" request.
    EXPECT_EQ(desktop.handedOver(), (std::vector<testsupport::HandOver>{{"open", out}}));
}

INSTANTIATE_TEST_SUITE_P(
    Claims, PageCountTest,
    testing::Values(
        // Over one page, the document takes the one-page path at once.
        ClaimCase{"TwoToThe31PagesOverOne", {kRed}, "2147483647", {"claims.jpg"}},
        ClaimCase{"ThreePagesOverTwo", {kRed, kBlue}, "3", {"claims-1.jpg", "claims-2.jpg"}}),
    [](const testing::TestParamInfo<ClaimCase>& info) { return std::string(info.param.name); });

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    // The number of QEvent::Paint events seen by every object this filter is installed on.
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        // Returning false passes each event on to its widget, so counting paints does not change
        // what is painted.
        return false;
    }
};

TEST_F(ConversionRunTest, APageThatDrawsTooLongFailsWhileTheWindowPaintsAndTakesACancel) {
    const testsupport::ScopedPageTimeLimit limit(2s);
    // The slow drawing's objects are numbered after those of a three-page document, which is the
    // document it is placed in.
    const testsupport::SlowDrawing slow =
        testsupport::TinyStepTiling(testsupport::FirstExtraObject(3));
    std::vector<testsupport::TestPage> pages = FilledPages({kRed, kRed, kBlue});
    // Only the middle page is slow, so pages 1 and 3 on either side show whether the run went on
    // past it.
    pages[1].content = slow.content;
    pages[1].resources = slow.resources;
    List({WritePdf("slow.pdf", testsupport::MakePdf(pages, slow.objects)),
          WritePdf("next.pdf", testsupport::MakePdf(FilledPages({kRed})))});

    bool pressed = false;
    std::string statusAfterPress;
    PaintCounter painted;
    int paintsAfterPress = 0;
    const RunRecord run = RunConversion({}, [&](frmProgress& window, const Snapshot& now) {
        // After the press, the handler only copies the count, so paintsAfterPress ends as the
        // count at the watcher's last pass.
        if (pressed) {
            paintsAfterPress = painted.paints;
            return;
        }
        // The press is made the first time slow.pdf shows it is saving, which is during the run's
        // work on the document that holds the slow page.
        if (now.source == "Source: slow.pdf" && now.status == "Status: Saving to JPG...") {
            pressed = true;
            // The filter is installed before the click, so repaints caused by the new status text
            // are counted.
            window.lblStatus->installEventFilter(&painted);
            QTest::mouseClick(window.cmdCancel, Qt::LeftButton);
            // The label is read straight after the click, before the run can change it, so it
            // holds the text the click itself set.
            statusAfterPress = window.lblStatus->text().toStdString();
        }
    });

    // The watcher calls this handler only on passes where the window is not Waiting, so pressed
    // stays false if no such pass saw slow.pdf saving.
    ASSERT_TRUE(pressed) << "the window answered while the run waited for the slow page";
    EXPECT_EQ(statusAfterPress, "Conversion cancelled!");
    EXPECT_GT(paintsAfterPress, 0) << "the window painted while the run waited";
    // The page that was given up shows as an open failure while Cancel is still offered; std::find
    // relies on Snapshot's operator==.
    const Snapshot failed{"Source: slow.pdf", kOpeningFailed, 0, "Cancel", false};
    EXPECT_NE(std::find(run.trace.begin(), run.trace.end(), failed), run.trace.end());
    // The run ends with slow.pdf still the source, so next.pdf was never started.
    EXPECT_EQ(run.trace.back(),
              (Snapshot{"Source: slow.pdf", "Status: Cancelled.", 2, "Done", true}));
    // Page 2 left no file, but page 3 did: the cancel let the document in hand finish, minus the
    // lost page.
    EXPECT_EQ(OutputFiles(), (std::vector<std::string>{"slow-1.jpg", "slow-3.jpg"}));
    ExpectPageColour(out + "/slow-3.jpg", kBlue);
    EXPECT_TRUE(desktop.handedOver().empty());
}

TEST_F(ConversionRunTest, ACancelPressedWhileTheLastFileIsWrittenIsACancel) {
    // Writes to a path ending in "/last.jpg" are held until Release, so Cancel can be pressed
    // while that file is being written.
    testsupport::HeldWrites held("/last.jpg");
    List({WritePdf("first.pdf", testsupport::MakePdf(FilledPages({kRed}))),
          WritePdf("last.pdf", testsupport::MakePdf(FilledPages({kBlue})))});

    bool pressed = false;
    const RunRecord run = RunConversion({}, [&](frmProgress& window, const Snapshot&) {
        // The pressed flag makes the click and the release happen once; the click comes before
        // Release so the cancel is registered before the held write can finish.
        if (!pressed && held.Holding()) {
            pressed = true;
            QTest::mouseClick(window.cmdCancel, Qt::LeftButton);
            held.Release();
        }
    });

    ASSERT_TRUE(pressed);
    // The run ends as Cancelled even though every file is then complete.
    EXPECT_EQ(run.trace.back(),
              (Snapshot{"Source: last.pdf", "Status: Cancelled.", 2, "Done", true}));
    EXPECT_TRUE(desktop.handedOver().empty()) << "a cancelled run does not open the folder";
    // The held write is finished, not dropped, so both documents have their file.
    EXPECT_EQ(OutputFiles(), (std::vector<std::string>{"first.jpg", "last.jpg"}));
    ExpectPageColour(out + "/last.jpg", kBlue);
}

// A page too large to be held whole is drawn only as its file is written; one whose drawing
// fails then is a page that could not be saved.
struct LargeDrawingCase {
    // Used only to name the instantiated test.
    const char* name;
    // What the page draws, with the objects it needs after those of two pages.
    testsupport::SlowDrawing drawing;
};
void PrintTo(const LargeDrawingCase& c, std::ostream* out) {
    *out << c.name;
}

class LargeDrawingTest : public ConversionRunTest,
                         public testing::WithParamInterface<LargeDrawingCase> {};

TEST_P(LargeDrawingTest, APageThatCannotBeDrawnAsItIsSavedIsCounted) {
    const testsupport::ScopedPageTimeLimit limit(2s);
    // This refers into GetParam(), which lasts for the whole test.
    const testsupport::SlowDrawing& drawing = GetParam().drawing;
    // 3000 points square: 4583 x 4583 pixels, 63 MB, more than a page held whole may take.
    std::vector<testsupport::TestPage> pages = FilledPages({kRed, kBlue});
    // Designated initialisers leave the other TestPage members at their defaults; the red first
    // page is replaced, so page 1 is the large page and page 2 stays blue.
    pages[0] = {
        .width = 3000, .height = 3000, .content = drawing.content, .resources = drawing.resources};
    List({WritePdf("large.pdf", testsupport::MakePdf(pages, drawing.objects))});

    const RunRecord run = RunConversion();

    // Only the large page fails, so the count is 1.
    EXPECT_EQ(run.trace.back().status, "Status: 1 page(s) could not be saved.");
    // The failed page leaves no file at all, not even a partial one, which ExpectOnlyWholeJpegs
    // also checks.
    EXPECT_EQ(OutputFiles(), std::vector<std::string>{"large-2.jpg"});
    ExpectOnlyWholeJpegs(out);
    ExpectPageColour(out + "/large-2.jpg", kBlue);
    // As in FullDiskForOnePage, losing one page of two does not stop the folder being handed over.
    EXPECT_EQ(desktop.handedOver(), (std::vector<testsupport::HandOver>{{"open", out}}));
}

// A 1 KB image stream that claims 25,000 x 25,000 samples, which MuPDF decodes whole (625 MB)
// to look their colours up: more than MuPDF's memory budget.
testsupport::SlowDrawing GreedyImage(int firstObject) {
    // A 1024-byte stream under a dictionary claiming 25000 x 25000 samples at 8 bits: 625,000,000
    // bytes once decoded. The pieces are the case name, the extra objects, the resources naming
    // /Im1 as object firstObject, and content that draws the image 500 points square at (50, 50).
    return {"GreedyImage",
            {"<< /Type /XObject /Subtype /Image /Width 25000 /Height 25000 "
             "/ColorSpace [/Indexed /DeviceRGB 1 <000000FFFFFF>] /BitsPerComponent 8 "
             "/Length 1024 >>\nstream\n" +
             std::string(1024, '\x7f') + "\nendstream"},
            "<< /XObject << /Im1 " + std::to_string(firstObject) + " 0 R >> >>",
            "q 500 0 0 500 50 50 cm /Im1 Do Q"};
}

// Every case numbers its objects after those of two pages, because each case's document holds two
// pages.
INSTANTIATE_TEST_SUITE_P(
    Drawings, LargeDrawingTest,
    testing::Values(LargeDrawingCase{"NeedsMoreMemoryThanTheBudget",
                                     GreedyImage(testsupport::FirstExtraObject(2))},
                    // MuPDF stops the one at the limit; the other goes on, let go.
                    LargeDrawingCase{"DrawsPastTheTimeLimit",
                                     testsupport::NestedForms(testsupport::FirstExtraObject(2))},
                    LargeDrawingCase{
                        "DrawsPastTheTimeLimitUnstoppably",
                        testsupport::TinyStepTiling(testsupport::FirstExtraObject(2))}),
    [](const testing::TestParamInfo<LargeDrawingCase>& info) {
        return std::string(info.param.name);
    });

// Saves that fail: how the run ends, and what it leaves.
struct SaveFailureCase {
    const char* name;
    // The base name of the listed document, its pages, and the paths whose disk is full.
    std::string baseName;
    int pages;
    std::function<bool(const std::string&)> full;
    // When set, Cancel is clicked at every pass where it is enabled and still reads "Cancel".
    bool cancel;
    // The status expected in the last snapshot.
    std::string status;
    std::vector<std::string> files;
    // Whether exactly one hand-over is expected, rather than none.
    bool handedOver;
};
void PrintTo(const SaveFailureCase& c, std::ostream* out) {
    *out << c.name;
}

// A disk that is never full, for cases whose failures come from something else.
bool Never(const std::string&) {
    return false;
}

class SaveFailureTest : public ConversionRunTest,
                        public testing::WithParamInterface<SaveFailureCase> {};

TEST_P(SaveFailureTest, TheRunSaysHowManyPagesCouldNotBeSaved) {
    const SaveFailureCase& c = GetParam();
    // For this scope, c.full decides which output paths fail as if the disk were full.
    const testsupport::ScopedFullDisk fullDisk(c.full);
    List({WritePdf(c.baseName + ".pdf",
                   testsupport::MakePdf(FilledPages(std::vector<QColor>(c.pages, kRed))))});

    const RunRecord run = RunConversion([&](frmProgress& window, const Snapshot&) {
        // The text check stops a click on "Done", which the watcher keeps for itself to close the
        // window.
        if (c.cancel && window.cmdCancel->isEnabled() && window.cmdCancel->text() == "Cancel") {
            QTest::mouseClick(window.cmdCancel, Qt::LeftButton);
        }
    });

    EXPECT_EQ(run.trace.back().status, c.status);
    EXPECT_EQ(run.trace.back().button, "Done");
    EXPECT_EQ(OutputFiles(), c.files);
    ExpectOnlyWholeJpegs(out);
    EXPECT_EQ(desktop.handedOver().size(), c.handedOver ? 1u : 0u);
}

// 250 bytes plus ".pdf" makes 254, within the usual 255-byte limit for a name; plus "-1.jpg" it
// makes 256.
const std::string kLongName(250, 'n');

// FullDiskInACancelledRun saves page 2, yet expects no hand-over, because the run was cancelled.
INSTANTIATE_TEST_SUITE_P(
    Failures, SaveFailureTest,
    testing::Values(
        SaveFailureCase{"FullDiskForOnePage",
                        "full",
                        3,
                        [](const std::string& path) { return path.ends_with("/full-2.jpg"); },
                        false,
                        "Status: 1 page(s) could not be saved.",
                        {"full-1.jpg", "full-3.jpg"},
                        true},
        SaveFailureCase{"FullDiskForEveryPage",
                        "full",
                        2,
                        [](const std::string&) { return true; },
                        false,
                        "Status: 2 page(s) could not be saved.",
                        {},
                        false},
        SaveFailureCase{"FullDiskInACancelledRun",
                        "full",
                        2,
                        [](const std::string& path) { return path.ends_with("/full-1.jpg"); },
                        true,
                        "Status: Cancelled. 1 page(s) could not be saved.",
                        {"full-2.jpg"},
                        false},
        // 250 bytes and ".pdf" fit a file name; with "-1.jpg" they do not.
        SaveFailureCase{"NameTooLong",
                        kLongName,
                        2,
                        &Never,
                        false,
                        "Status: 2 page(s) could not be saved.",
                        {},
                        false},
        SaveFailureCase{"NoFailure",
                        "fine",
                        2,
                        &Never,
                        false,
                        "Status: Completed.",
                        {"fine-1.jpg", "fine-2.jpg"},
                        true}),
    [](const testing::TestParamInfo<SaveFailureCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(ConversionRunTest, ASaveIntoAReadOnlyFolderIsReported) {
    // Folder permissions do not stop a root process, so the test runs as an ordinary user.
    RUN_AS_ORDINARY_USER();
    fs::create_directory(out);
    // The owner can list and enter the folder but cannot create files in it.
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
    List({WritePdf("pages.pdf", testsupport::MakePdf(FilledPages({kRed, kBlue})))});

    const RunRecord run = RunConversion();

    EXPECT_EQ(run.trace.back().status, "Status: 2 page(s) could not be saved.");
    EXPECT_TRUE(OutputFiles().empty());
    EXPECT_TRUE(desktop.handedOver().empty());
    // EXPECT failures do not return early, so write permission is always restored here and the
    // folder can be removed afterwards.
    fs::permissions(out, fs::perms::owner_all);
}

} // namespace
