/*
 * Runs whole conversions through ConversionRunFixture and checks what the user and the disk see.
 * The checks cover the progress window's snapshots in order, the bar's maximum, the counts of run
 * yields and viewer opens, the JPEG files written with their sizes and colours, the request to
 * open the output folder, and the list's selection afterwards. Parametrised suites press Cancel at
 * chosen snapshots and point the options at folders that cannot be made. One test renders a
 * 200-inch page and bounds both the PDF library's peak memory and the process's peak resident
 * size.
 */
#include "conversion/ConversionRunFixture.h"
#include "conversion/RunWatcher.h"
#include "conversion/frmProgress.h"
#include "imaging/MemoryBudget.h"
#include "imaging/TestJpeg.h"
#include "imaging/TestPdf.h"
#include "support/Corpus.h"

#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using conversion::frmProgress;

namespace fs = std::filesystem;
using testsupport::CorpusDocument;
using testsupport::ExpectPageColour;
using testsupport::FilledPages;
using testsupport::kBlue;
using testsupport::kRed;
using testsupport::ReadJpeg;
using testsupport::RunRecord;
using testsupport::Snapshot;

using ConversionRunTest = testsupport::ConversionRunFixture;

namespace {

// The colour at `point` of the JPEG file at `path`, decoding only the rows down to it.
QColor JpegPixel(const std::string& path, QPoint point) {
    QImageReader reader(QString::fromStdString(path), "jpeg");
    // A 1 x 1 clip makes the read image a single pixel, so the colour is at (0, 0) whatever
    // `point` is.
    reader.setClipRect(QRect(point, QSize(1, 1)));
    return reader.read().pixelColor(0, 0);
}

// The process's peak resident memory in bytes.
std::size_t PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) {
            // VmHWM is given in kB after the six-character key; stoull skips the spaces before the
            // number and stops at " kB".
            return std::stoull(line.substr(6)) * 1024;
        }
    }
    // 0 when the line is absent, as where /proc does not exist.
    return 0;
}

TEST_F(ConversionRunTest, ADocumentWhoseFirstPageIsAsLargeAsAPageCanBeConvertsEveryPage) {
    // 200 x 200 inches, the largest page PDF allows: 22,000 x 22,000 pixels at 110 dpi, 1.45 GB
    // held whole. A red mark in its lower left corner, a blue one in its middle.
    std::vector<testsupport::TestPage> pages = {
        {.width = 14400,
         .height = 14400,
         .content = "1 0 0 rg 0 0 100 100 re f 0 0 1 rg 7150 7150 100 100 re f"}};
    for (const testsupport::TestPage& page : FilledPages({kRed, kBlue})) {
        pages.push_back(page);
    }
    List({WritePdf("poster.pdf", testsupport::MakePdf(pages))});
    // Zeroing the peak first makes the check below measure this run alone.
    imaging::MupdfMemory::ResetPeak();

    const RunRecord run = RunConversion();

    EXPECT_EQ(run.trace.back().status, "Status: Completed.");
    EXPECT_EQ(OutputFiles(),
              (std::vector<std::string>{"poster-1.jpg", "poster-2.jpg", "poster-3.jpg"}));
    ExpectPageColour(out + "/poster-2.jpg", kRed);
    ExpectPageColour(out + "/poster-3.jpg", kBlue);

    const std::string poster = out + "/poster-1.jpg";
    EXPECT_EQ(QImageReader(QString::fromStdString(poster)).size(), QSize(22000, 22000));
    // The red square spans 100 points, 152.8 pixels, from the lower left corner; image rows count
    // from the top, so (50, 21950) lies 50 pixels in from the left and from the bottom.
    const QColor red = JpegPixel(poster, {50, 21950});
    EXPECT_GT(red.red(), 230);
    EXPECT_LT(red.blue(), 25);
    // The blue square at 7150 to 7250 points covers pixels 10923.6 to 11076.4 on both axes, around
    // 11000.
    const QColor blue = JpegPixel(poster, {11000, 11000});
    EXPECT_LT(blue.red(), 25);
    EXPECT_GT(blue.blue(), 230);
    // Just outside the marks: x 250 is past the red square's 152.8, x 10820 is left of the blue
    // square's 10923.6, and (50, 50) is the top left corner.
    for (const QPoint white : {QPoint(250, 21950), QPoint(10820, 11000), QPoint(50, 50)}) {
        EXPECT_GT(JpegPixel(poster, white).lightness(), 245) << white.x() << ", " << white.y();
    }

    EXPECT_LT(imaging::MupdfMemory::Peak(), imaging::MupdfMemory::Budget() / 4);
    // The pages held and the bands drawn: far from the 1.45 GB of the page held whole.
    EXPECT_LT(PeakResidentBytes(), std::size_t{1} << 30);
}

TEST_F(ConversionRunTest, OneDocumentOfOnePageIsSavedWithoutPageNumber) {
    List({WriteOnePage("memo.pdf")});
    // The output folder does not exist before the run, so the run has to create it.
    ASSERT_FALSE(fs::exists(out));

    const RunRecord run = RunConversion();

    const std::string source = "Source: memo.pdf";
    // Each Snapshot holds the source label, the status text, the bar value, the button caption and
    // whether the button is enabled.
    const std::vector<Snapshot> expected = {
        {"Source PDF:", "Status: ", 0, "Cancel", true},
        {source, "Status: Reading PDF...", 0, "Cancel", true},
        {source, "Status: Saving to JPG...", 0, "Cancel", true},
        {source, "Status: Completed.", 1, "Done", true},
    };
    EXPECT_EQ(run.trace, expected);
    EXPECT_EQ(run.barMaximum, 1);
    EXPECT_EQ(run.outputLabel, "Output Folder: " + out);
    // One yield before the probe and one after the document; a single-page document adds none for
    // its page, unlike the four-page one below.
    EXPECT_EQ(run.runYields, 2);
    // One viewer open to probe the document and one for its page.
    EXPECT_EQ(run.viewerOpens, 2);

    ASSERT_TRUE(fs::is_directory(out)) << "the missing output folder is created";
    EXPECT_EQ(OutputFiles(), std::vector<std::string>{"memo.jpg"});
    // One A4 page at 110 dpi, rounded up to whole pixels.
    EXPECT_EQ(ReadJpeg(out + "/memo.jpg").size(), QSize(910, 1287));
    // The output folder is handed to the desktop once, as an "open", after the run has ended.
    EXPECT_EQ(desktop.handedOver(), (std::vector<testsupport::HandOver>{{"open", out}}));
    EXPECT_TRUE(ProgressWindowGone());
}

TEST_F(ConversionRunTest, ThreeDocumentsAdvanceTheBarAfterEachAndLeaveTheListAsItWas) {
    // The output name is cut at the first dot, so "two.pages.pdf" is saved as two-1.jpg and
    // two-2.jpg.
    const std::string twoPages =
        WritePdf("two.pages.pdf", testsupport::MakePdf(FilledPages({kRed, kBlue})));
    List({WriteOnePage("memo.pdf"), WriteOnePage("letter.pdf"), twoPages});
    const std::vector<std::string> listedBefore = Listed();

    const RunRecord run = RunConversion();

    const std::string first = "Source: memo.pdf";
    const std::string second = "Source: letter.pdf";
    const std::string third = "Source: two.pages.pdf";
    // The bar moves after each document and shows in the next snapshot taken: memo's 1 arrives
    // with letter's saving status, letter's 2 with two.pages' first saving status.
    const std::vector<Snapshot> expected = {
        {"Source PDF:", "Status: ", 0, "Cancel", true},
        {first, "Status: Reading PDF...", 0, "Cancel", true},
        {first, "Status: Saving to JPG...", 0, "Cancel", true},
        {second, "Status: Reading PDF...", 0, "Cancel", true},
        {second, "Status: Saving to JPG...", 1, "Cancel", true},
        {third, "Status: Reading PDF...", 1, "Cancel", true},
        {third, "Status: Saving to JPG...", 1, "Cancel", true},
        {third, "Status: Saving to JPG...", 2, "Cancel", true},
        {third, "Status: Completed.", 3, "Done", true},
    };
    EXPECT_EQ(run.trace, expected);
    EXPECT_EQ(run.barMaximum, 3);
    // Before each document's probe, after each, and before each page of the two-page one.
    EXPECT_EQ(run.runYields, 2 + 2 + 4);

    EXPECT_EQ(OutputFiles(),
              (std::vector<std::string>{"letter.jpg", "memo.jpg", "two-1.jpg", "two-2.jpg"}));
    ExpectPageColour(out + "/two-1.jpg", kRed);
    ExpectPageColour(out + "/two-2.jpg", kBlue);
    EXPECT_EQ(desktop.handedOver(), (std::vector<testsupport::HandOver>{{"open", out}}));

    EXPECT_EQ(Listed(), listedBefore);
    // The entries are unchanged, and the row of the last document begun, row 2, is left selected.
    EXPECT_EQ(SelectedRow(), 2);
}

TEST_F(ConversionRunTest, MultiPageDocumentIsReopenedForEveryPage) {
    List({WriteFourPages("report.pdf")});

    const RunRecord run = RunConversion();

    EXPECT_EQ(run.trace.back(),
              (Snapshot{"Source: report.pdf", "Status: Completed.", 1, "Done", true}));
    // One probe, then one open for each page.
    EXPECT_EQ(run.viewerOpens, 4 + 1);
    // One yield before the probe, one before each of the four pages and one after the document.
    EXPECT_EQ(run.runYields, 1 + 4 + 1);
    const std::vector<std::string> pages = {"report-1.jpg", "report-2.jpg", "report-3.jpg",
                                            "report-4.jpg"};
    EXPECT_EQ(OutputFiles(), pages);
    std::vector<QImage> images;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i]);
        images.push_back(ReadJpeg(out + "/" + pages[i]));
        const auto [width, height] = testsupport::kMixedPageSizes[i];
        EXPECT_EQ(images.back().size(), QSize(width, height)) << "each page at its size and turn";
    }
    EXPECT_NE(images[0], images[3]) << "each file holds its own page";
}

TEST_F(ConversionRunTest, RealDocumentsAreConvertedPageByPage) {
    SKIP_WITHOUT_CORPUS();
    List({CorpusDocument("minimal-document.pdf"), CorpusDocument("pdflatex-4-pages.pdf"),
          CorpusDocument("google-doc-document.pdf"),
          CorpusDocument("libreoffice-writer-password.pdf")});

    const RunRecord run = RunConversion();

    // The password document writes no file but is still counted, so the bar ends at 4 while only
    // three documents appear among the files.
    EXPECT_EQ(run.trace.back(), (Snapshot{"Source: libreoffice-writer-password.pdf",
                                          "Status: Completed.", 4, "Done", true}));
    const std::vector<std::string> files = {"google-doc-document.jpg", "minimal-document.jpg",
                                            "pdflatex-4-pages-1.jpg",  "pdflatex-4-pages-2.jpg",
                                            "pdflatex-4-pages-3.jpg",  "pdflatex-4-pages-4.jpg"};
    // Sorted names: the single-page documents carry no page number, the four-page one carries -1
    // to -4.
    EXPECT_EQ(OutputFiles(), files);
    for (const std::string& file : files) {
        EXPECT_FALSE(ReadJpeg(out + "/" + file).isNull()) << file;
    }
    EXPECT_NE(ReadJpeg(out + "/pdflatex-4-pages-1.jpg"), ReadJpeg(out + "/pdflatex-4-pages-2.jpg"));
    EXPECT_EQ(desktop.handedOver(), (std::vector<testsupport::HandOver>{{"open", out}}));
}

TEST_F(ConversionRunTest, DocumentsThatDoNotOpenAreReportedAndTheRunCompletes) {
    const std::string notPdf = temp.file("notes.pdf");
    testsupport::WriteFile(notPdf, "plain text, not a PDF\n");
    const std::string locked =
        WritePdf("locked.pdf", testsupport::MakeEncryptedPdf(testsupport::MixedPages(), "secret"));
    const std::string damaged = WritePdf(
        "damaged.pdf",
        testsupport::BreakXrefAndPageTree(testsupport::MakeRichPdf(testsupport::MixedPages())));
    // missing.pdf is only named, never written, so the first entry fails with no file behind it.
    List({temp.file("missing.pdf"), notPdf, locked, damaged});

    const RunRecord run = RunConversion();

    const char* failed = "Status: Opening PDF failed...";
    // A failed document still advances the bar; the run goes on to the next one and still opens
    // the output folder at the end.
    const std::vector<Snapshot> expected = {
        {"Source PDF:", "Status: ", 0, "Cancel", true},
        {"Source: missing.pdf", "Status: Reading PDF...", 0, "Cancel", true},
        {"Source: missing.pdf", failed, 0, "Cancel", true},
        {"Source: notes.pdf", "Status: Reading PDF...", 0, "Cancel", true},
        {"Source: notes.pdf", failed, 1, "Cancel", true},
        {"Source: locked.pdf", "Status: Reading PDF...", 1, "Cancel", true},
        {"Source: locked.pdf", failed, 2, "Cancel", true},
        {"Source: damaged.pdf", "Status: Reading PDF...", 2, "Cancel", true},
        {"Source: damaged.pdf", failed, 3, "Cancel", true},
        {"Source: damaged.pdf", "Status: Completed.", 4, "Done", true},
    };
    EXPECT_EQ(run.trace, expected);
    EXPECT_TRUE(OutputFiles().empty());
    EXPECT_EQ(desktop.handedOver(), (std::vector<testsupport::HandOver>{{"open", out}}));
}

// Where the cancel is pressed, and what the run has converted when it stops.
struct CancelCase {
    const char* name;
    // Tried on each snapshot the watcher reports until it first returns true.
    std::function<bool(const Snapshot&)> pressNow;
    std::vector<std::string> files;
    // The list row expected to be selected when the run stops: the last document begun.
    int lastBegun;
};
// Lets gtest print a case by its name rather than by its bytes, std::function included.
void PrintTo(const CancelCase& c, std::ostream* out) {
    *out << c.name;
}

const std::string kFirst = "Source: memo.pdf";
const std::string kSecond = "Source: report.pdf";
const std::string kThird = "Source: letter.pdf";
const std::vector<std::string> kFirstTwoDocuments = {"memo.jpg", "report-1.jpg", "report-2.jpg",
                                                     "report-3.jpg", "report-4.jpg"};

std::vector<std::string> AllThreeDocuments() {
    std::vector<std::string> files = kFirstTwoDocuments;
    // Sorted, letter.jpg comes before memo.jpg, so it goes to the front.
    files.insert(files.begin(), "letter.jpg");
    return files;
}

class CancelTest : public ConversionRunTest, public testing::WithParamInterface<CancelCase> {};

TEST_P(CancelTest, RunStopsAfterTheDocumentInHand) {
    List({WriteOnePage("memo.pdf"), WriteFourPages("report.pdf"), WriteOnePage("letter.pdf")});
    bool pressed = false;
    std::string statusAfterPress;
    bool enabledAfterPress = true;
    // The step presses Cancel once and reads the window straight after the click, before the run
    // goes on, to see the immediate status and the disabled button.
    const RunRecord run = RunConversion([&](frmProgress& window, const Snapshot& now) {
        if (!pressed && GetParam().pressNow(now)) {
            pressed = true;
            QTest::mouseClick(window.cmdCancel, Qt::LeftButton);
            statusAfterPress = window.lblStatus->text().toStdString();
            enabledAfterPress = window.cmdCancel->isEnabled();
        }
    });

    ASSERT_TRUE(pressed);
    EXPECT_EQ(statusAfterPress, "Conversion cancelled!");
    EXPECT_FALSE(enabledAfterPress);
    EXPECT_EQ(run.trace.back().status, "Status: Cancelled.");
    // Even a cancelled run fills the bar to its maximum of 3, one for each listed document.
    EXPECT_EQ(run.trace.back().value, 3) << "the bar is full at the end";
    EXPECT_EQ(run.trace.back().button, "Done");
    EXPECT_TRUE(run.trace.back().enabled);

    EXPECT_EQ(OutputFiles(), GetParam().files);
    EXPECT_TRUE(desktop.handedOver().empty()) << "a cancelled run does not open the folder";
    // The selection shows how far the run went: the row of the last document it began.
    EXPECT_EQ(SelectedRow(), GetParam().lastBegun);
    EXPECT_TRUE(ProgressWindowGone());
}

// The last case presses on the first letter.pdf snapshot with the bar at 2, after report.pdf is
// done, so all three documents are converted.
INSTANTIATE_TEST_SUITE_P(
    WhenPressed, CancelTest,
    testing::Values(
        // Kept until the run's first check, after the first document.
        CancelCase{"BeforeTheRunBegins",
                   [](const Snapshot& s) { return s.source == "Source PDF:" && s.enabled; },
                   {"memo.jpg"},
                   0},
        CancelCase{"WhileTheSecondDocumentIsInHand",
                   [](const Snapshot& s) { return s.source == kSecond; }, kFirstTwoDocuments, 1},
        // Handled in the yield that ends the first document, so the second is still done.
        CancelCase{"AfterTheFirstDocument",
                   [](const Snapshot& s) {
                       // memo's saving snapshot, taken before the bar reaches 1.
                       return s.source == kFirst && s.status == "Status: Saving to JPG...";
                   },
                   kFirstTwoDocuments, 1},
        CancelCase{"AfterTheLastDocument",
                   [](const Snapshot& s) { return s.source == kThird && s.value == 2; },
                   AllThreeDocuments(), 2}),
    [](const testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

// An output folder that cannot be made: the run says so and converts nothing.
struct FolderCase {
    const char* name;
    const char* folder;
};
void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.name;
}

class UnusableOutputFolderTest : public ConversionRunTest,
                                 public testing::WithParamInterface<FolderCase> {};

TEST_P(UnusableOutputFolderTest, RunReportsItAndWritesNothing) {
    // "taken" names the plain file written next, so the folder path is that file; "missing/out"
    // names a folder whose parent is never made.
    const std::string folder = temp.file(GetParam().folder);
    const std::string plainFile = temp.file("taken");
    testsupport::WriteFile(plainFile, "keep me");
    SetOutputFolder(folder);
    List({WriteOnePage("memo.pdf")});

    const RunRecord run = RunConversion();

    // No document is begun: the source label keeps its starting text, the bar stays at 0 and the
    // button turns to Done.
    EXPECT_EQ(
        run.trace.back(),
        (Snapshot{"Source PDF:", "Status: Output folder could not be created.", 0, "Done", true}));
    EXPECT_EQ(run.outputLabel, "Output Folder: " + folder);
    // No document is probed or opened.
    EXPECT_EQ(run.viewerOpens, 0);
    // The plain file at the path keeps its content, and the missing parent is not created either.
    EXPECT_EQ(testsupport::ReadFile(plainFile), "keep me");
    EXPECT_FALSE(fs::exists(temp.file("missing")));
    EXPECT_TRUE(desktop.handedOver().empty());
    // No row is selected, since no document is begun.
    EXPECT_EQ(SelectedRow(), -1);
    EXPECT_TRUE(ProgressWindowGone());
}

INSTANTIATE_TEST_SUITE_P(Folders, UnusableOutputFolderTest,
                         testing::Values(FolderCase{"PlainFileAtThePath", "taken"},
                                         FolderCase{"ParentMissing", "missing/out"}),
                         [](const testing::TestParamInfo<FolderCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
