/*
 * These tests check how output files are named and saved. GetOutputFileName joins the output
 * folder, the source's file name cut at its first dot, an optional "-page" suffix and ".jpg".
 * SplitPath returns a piece of a path chosen by a mode number, or throws std::invalid_argument
 * where no such piece exists. SaveJPG writes the image an imaging control holds under that name.
 * The SaveJPGTest fixture gives each test a taken page and its own output folder, and
 * ConvertDocument repeats a conversion's calls for one document, so whole documents can be checked
 * file by file.
 */
#include "conversion/OutputNaming.h"

#include "imaging/GdViewer.h"
#include "imaging/TakenPageFixture.h"
#include "imaging/TestJpeg.h"
#include "imaging/TestPdf.h"
#include "support/Corpus.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>

using conversion::GetJPGExtension;
using conversion::GetOutputFileName;
using conversion::GetOutputFolder;
using conversion::GetOutputFolderSlash;
using conversion::SaveJPG;
using conversion::SplitPath;

using settings::Options;

namespace {

namespace fs = std::filesystem;

TEST(OutputNamingTest, NamesTheOutputFile) {
    struct Case {
        std::string folder;
        std::string source;
        std::int32_t page;
        std::string expected;
    };
    // Page 0 adds no suffix. A trailing "/" on the folder is not doubled, and an empty folder
    // still gets one, giving "/Report.jpg". The name is cut at the first dot after the last "/",
    // so "a.b.pdf" gives "a". Only "/" separates, so the backslashes stay in the name.
    const std::vector<Case> cases = {
        {"/out", "/docs/Report.pdf", 0, "/out/Report.jpg"},
        {"/out/", "/docs/Report.pdf", 0, "/out/Report.jpg"},
        {"/out", "/docs/Report.pdf", 1, "/out/Report-1.jpg"},
        {"/out", "/docs/Report.pdf", 12, "/out/Report-12.jpg"},
        {"/out", "/docs/a.b.pdf", 0, "/out/a.jpg"},
        {"/out", "/docs/a.pdf", 0, "/out/a.jpg"},
        {"/out", "/docs/Report", 0, "/out/Report.jpg"},
        {"/out", "/docs/.pdf", 2, "/out/-2.jpg"},
        {"/out", "Report.pdf", 0, "/out/Report.jpg"},
        {"/out", "/DOCS/REPORT.PDF", 0, "/out/REPORT.jpg"},
        {"", "/docs/Report.pdf", 0, "/Report.jpg"},
        {"out", "/docs/Report.pdf", 3, "out/Report-3.jpg"},
        // "\" is an ordinary character of a file name here.
        {"/out", "/docs/C:\\Docs\\Report.pdf", 0, "/out/C:\\Docs\\Report.jpg"},
        {"/out\\", "/docs/Report.pdf", 0, "/out\\/Report.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + " | " + c.source + " | " + std::to_string(c.page));
        Options options;
        options.txtOutputFolder = c.folder;
        EXPECT_EQ(GetOutputFileName(options, c.source, c.page), c.expected);
    }
}

TEST(OutputNamingTest, GivesTheOutputFolderAndExtension) {
    Options options;
    options.txtOutputFolder = "/out/";
    // GetOutputFolder returns the folder as it was set; GetOutputFolderSlash adds "/" only when
    // the folder lacks one, so an empty folder gives "/".
    EXPECT_EQ(GetOutputFolder(options), "/out/");
    EXPECT_EQ(GetOutputFolderSlash(options), "/out/");
    options.txtOutputFolder = "/out";
    EXPECT_EQ(GetOutputFolder(options), "/out");
    EXPECT_EQ(GetOutputFolderSlash(options), "/out/");
    options.txtOutputFolder = "";
    EXPECT_EQ(GetOutputFolder(options), "");
    EXPECT_EQ(GetOutputFolderSlash(options), "/");
    EXPECT_EQ(GetJPGExtension(), ".jpg");
}

TEST(OutputNamingTest, SplitsPathsByMode) {
    struct Case {
        std::string path;
        int mode;
        std::string expected;
    };
    // Mode 0 gives what follows the last dot, even when that dot lies in a folder name. Mode 1
    // gives the file name up to its first dot. Mode 2 gives what follows the last "/". Mode 3
    // gives the folder part ending in "/". Any other mode gives "".
    const std::vector<Case> cases = {
        {"/docs/Report.final.pdf", 0, "pdf"},
        {"/my.folder/Report", 0, "folder/Report"},
        {"/docs/Report", 0, ""},
        {"", 0, ""},
        {"/docs/Report.final.pdf", 1, "Report"},
        {"Report.pdf", 1, "Report"},
        {"/docs/.pdf", 1, ""},
        {"/docs/Report.final.pdf", 2, "Report.final.pdf"},
        {"/docs/", 2, ""},
        {"a\\b.pdf", 2, "a\\b.pdf"},
        {"/docs/Report.final.pdf", 3, "/docs/"},
        {"/data/data", 3, "//"},
        {"Report.pdf", 3, ""},
        {"/docs/", 3, "/docs/"},
        {"/docs/Report.pdf", 7, ""},
        {"/docs/Report.pdf", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " | mode " + std::to_string(c.mode));
        EXPECT_EQ(SplitPath(c.path, c.mode), c.expected);
    }
}

TEST(OutputNamingTest, SplitPathFailsWhereThereIsNoPiece) {
    // These inputs have no piece to return, so SplitPath throws; by contrast, mode 0 on "" and
    // mode 2 on "/docs/" return "".
    const std::vector<std::pair<std::string, int>> cases = {
        {"/docs/", 1},
        {"", 1},
        {"", 2},
        {"", 3},
    };
    for (const auto& [path, mode] : cases) {
        SCOPED_TRACE(path + " | mode " + std::to_string(mode));
        EXPECT_THROW(SplitPath(path, mode), std::invalid_argument);
    }
}

// An imaging control holding the 110 dpi image of a US Letter page, and options that save
// into an output folder of the test's own.
class SaveJPGTest : public testsupport::TakenPageFixture {
protected:
    void SetUp() override {
        TakenPageFixture::SetUp();
        // If the base SetUp failed fatally, the output folder is not made.
        if (HasFatalFailure()) {
            return;
        }
        fs::create_directory(output());
        options.txtOutputFolder = output();
    }

    // The "out" folder inside the fixture's temporary folder, worked out again on each call.
    std::string output() const { return folder.file("out"); }

    std::vector<std::string> OutputFiles() const { return testsupport::FolderEntries(output()); }

    // Default options, except that SetUp points the output folder at output().
    Options options;
};

TEST_F(SaveJPGTest, SavesInTheColourDepthTheOptionsAskFor) {
    struct Case {
        const char* name;
        bool heldGray;
        bool rbJPG24bpp;
        bool rbJPG8bpp;
        bool savedGray;
    };
    const std::vector<Case> cases = {
        {"24-bpp", false, true, false, false},
        {"24-bpp from gray", true, true, false, false},
        {"8-bpp", false, false, true, true},
        {"both clear, RGB held", false, false, false, false},
        {"both clear, gray held", true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The image is taken afresh in each case, so one case's grayscale conversion does not
        // carry into the next; each save overwrites Report.jpg.
        Imaging1.TakeImage(viewer.ImageHandle());
        if (c.heldGray) {
            Imaging1.ConvertTo8BppGrayscale();
        }
        options.rbJPG24bpp = c.rbJPG24bpp;
        options.rbJPG8bpp = c.rbJPG8bpp;
        SaveJPG(Imaging1, options, "/docs/Report.pdf", 0);

        const QImage jpeg = testsupport::ReadJpeg(output() + "/Report.jpg");
        ASSERT_FALSE(jpeg.isNull());
        EXPECT_EQ(jpeg.format(), c.savedGray ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
        // At 110 dpi, a US Letter page (8.5 x 11 in) is 935 x 1210 pixels.
        EXPECT_EQ(jpeg.size(), QSize(935, 1210));
        EXPECT_NEAR(testsupport::HorizontalDpi(jpeg), 110, 0.1);
        EXPECT_NEAR(testsupport::VerticalDpi(jpeg), 110, 0.1);
    }
}

TEST_F(SaveJPGTest, SavesAtTheQualityOfTheOptions) {
    options.sldJPGQuality = 5;
    SaveJPG(Imaging1, options, "/docs/Low.pdf", 0);
    options.sldJPGQuality = 100;
    SaveJPG(Imaging1, options, "/docs/High.pdf", 0);
    // Only the file sizes are compared: the same image saved at quality 100 should give a larger
    // file than at quality 5.
    EXPECT_GT(fs::file_size(output() + "/High.jpg"), fs::file_size(output() + "/Low.jpg"));
}

TEST_F(SaveJPGTest, FailsSilentlyAndWritesNothing) {
    // The folder does not exist, and the check below shows SaveJPG does not create it.
    options.txtOutputFolder = folder.file("missing");
    EXPECT_NO_THROW(SaveJPG(Imaging1, options, "/docs/Report.pdf", 0));
    EXPECT_FALSE(fs::exists(folder.file("missing")));

    options.txtOutputFolder = output();
    // SplitPath throws on these two paths (see above), yet SaveJPG must let no exception out of
    // either call.
    EXPECT_NO_THROW(SaveJPG(Imaging1, options, "", 0));
    EXPECT_NO_THROW(SaveJPG(Imaging1, options, "/docs/", 1));
    options.sldJPGQuality = 0;
    EXPECT_NO_THROW(SaveJPG(Imaging1, options, "/docs/Report.pdf", 0));
    options.sldJPGQuality = 75;
    // With no image held, the save has nothing to write.
    Imaging1.ReleaseImage();
    EXPECT_NO_THROW(SaveJPG(Imaging1, options, "/docs/Report.pdf", 0));
    // None of the five calls left a file behind.
    EXPECT_TRUE(OutputFiles().empty());
}

// The conversion's calls for one document: the page-count probe, then the one-page path or
// every page opened afresh, its image taken and saved.
void ConvertDocument(imaging::GdViewer& viewer, imaging::Imaging& Imaging1, const Options& options,
                     const std::string& path) {
    // The document is opened only to read its page count, then closed and cleared, so that each
    // page below starts from a fresh open.
    viewer.OpenFile(path);
    const std::int32_t pages = viewer.PageCount();
    viewer.CloseDocument();
    viewer.Clear();
    const auto openAndTake = [&] {
        viewer.OpenFile(path);
        ASSERT_EQ(Imaging1.Status(), 0);
        ASSERT_EQ(viewer.Status(), 0);
        Imaging1.TakeImage(viewer.ImageHandle());
    };
    // A count of 0 or 1 takes the one-page path, which saves under page 0 and so without a suffix.
    if (pages < 2) {
        openAndTake();
        SaveJPG(Imaging1, options, path, 0);
        return;
    }
    // Pages are numbered from 1, so the files are named "-1" and up; each page reopens the
    // document, shows the page, and takes its image again.
    for (std::int32_t page = 1; page <= pages; ++page) {
        openAndTake();
        viewer.ShowPage(page);
        Imaging1.TakeImage(viewer.ImageHandle());
        SaveJPG(Imaging1, options, path, page);
    }
}

TEST_F(SaveJPGTest, ConvertsEveryPageOfADocument) {
    const std::string report = folder.file("report.pdf");
    const std::string memo = folder.file("memo.pdf");
    testsupport::WriteFile(report, testsupport::MakeRichPdf(testsupport::MixedPages()));
    testsupport::WriteFile(memo, testsupport::MakeRichPdf({testsupport::MixedPages().front()}));
    ConvertDocument(viewer, Imaging1, options, report);
    ConvertDocument(viewer, Imaging1, options, memo);
    Imaging1.ReleaseImage();
    viewer.CloseDocument();
    viewer.Clear();

    // An A4 page at 110 dpi is 910 x 1287 pixels; US Letter on its side is 1210 x 935.
    const std::vector<std::pair<std::string, QSize>> expected = {
        {"memo.jpg", {910, 1287}},    {"report-1.jpg", {910, 1287}}, {"report-2.jpg", {1210, 935}},
        {"report-3.jpg", {550, 880}}, {"report-4.jpg", {1287, 910}},
    };
    std::vector<std::string> names;
    for (const auto& [name, size] : expected) {
        SCOPED_TRACE(name);
        names.push_back(name);
        const QImage jpeg = testsupport::ReadJpeg(output() + "/" + name);
        ASSERT_FALSE(jpeg.isNull());
        EXPECT_EQ(jpeg.size(), size);
        EXPECT_EQ(jpeg.format(), QImage::Format_RGB32);
        EXPECT_NEAR(testsupport::HorizontalDpi(jpeg), 110, 0.1);
    }
    EXPECT_EQ(OutputFiles(), names);
    // The one-page document is the report's first page alone.
    EXPECT_EQ(testsupport::ReadFile(output() + "/report-1.jpg"),
              testsupport::ReadFile(output() + "/memo.jpg"));
}

TEST_F(SaveJPGTest, ConvertsEveryPageOfRealDocuments) {
    // Skips the test when the corpus documents are not available.
    SKIP_WITHOUT_CORPUS();
    ConvertDocument(viewer, Imaging1, options, testsupport::CorpusDocument("pdflatex-4-pages.pdf"));
    ConvertDocument(viewer, Imaging1, options, testsupport::CorpusDocument("minimal-document.pdf"));
    Imaging1.ReleaseImage();
    viewer.CloseDocument();
    viewer.Clear();

    const std::vector<std::string> expected = {
        "minimal-document.jpg",   "pdflatex-4-pages-1.jpg", "pdflatex-4-pages-2.jpg",
        "pdflatex-4-pages-3.jpg", "pdflatex-4-pages-4.jpg",
    };
    EXPECT_EQ(OutputFiles(), expected);
    for (const std::string& name : expected) {
        SCOPED_TRACE(name);
        const QImage jpeg = testsupport::ReadJpeg(output() + "/" + name);
        ASSERT_FALSE(jpeg.isNull());
        // Every page of both corpus documents is expected at A4 size.
        EXPECT_EQ(jpeg.size(), QSize(910, 1287));
        EXPECT_EQ(jpeg.format(), QImage::Format_RGB32);
        EXPECT_NEAR(testsupport::HorizontalDpi(jpeg), 110, 0.1);
    }
    // Each page is its own: the files of two pages differ.
    EXPECT_NE(testsupport::ReadFile(output() + "/pdflatex-4-pages-1.jpg"),
              testsupport::ReadFile(output() + "/pdflatex-4-pages-2.jpg"));
}

} // namespace
