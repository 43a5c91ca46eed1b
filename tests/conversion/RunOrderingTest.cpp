// What the run promises about its files while pages are rendered ahead and written in the
// background: all of them complete when the run shows how it ended, nothing of a document after
// a cancel, and the last save to a name wins.

#include "conversion/ConversionRunFixture.h"
#include "conversion/RunWatcher.h"
#include "conversion/frmProgress.h"
#include "imaging/TestJpeg.h"
#include "imaging/TestPdf.h"

#include <QImage>
#include <QPushButton>
#include <QtTest/QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>

using conversion::frmProgress;

namespace fs = std::filesystem;
using testsupport::ExpectPageColour;
using testsupport::FilledPages;
using testsupport::kBlue;
using testsupport::kRed;
using testsupport::Snapshot;

using ConversionRunTest = testsupport::ConversionRunFixture;

namespace {

const std::vector<QColor> kSixColours = {Qt::red,  Qt::green,   Qt::blue,
                                         Qt::cyan, Qt::magenta, Qt::yellow};

// US Letter pages, each filled with one colour: large enough that writing the last of them
// takes a while.
std::string LetterPdf(const std::vector<QColor>& colours) {
    std::vector<testsupport::TestPage> pages;
    for (const QColor& colour : colours) {
        pages.push_back({.content = QString("%1 %2 %3 rg 0 0 612 792 re f")
                                        .arg(colour.redF())
                                        .arg(colour.greenF())
                                        .arg(colour.blueF())
                                        .toStdString()});
    }
    return testsupport::MakePdf(pages);
}

// A file of the output folder as it was read back: its page size and the colour at its centre,
// or nothing when it could not be decoded.
struct WrittenPage {
    QSize size;
    QColor centre;
};
using WrittenPages = std::map<std::string, std::optional<WrittenPage>>;

WrittenPages ReadBack(const std::string& folder) {
    WrittenPages pages;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const QImage image = testsupport::ReadJpeg(entry.path().string());
        std::optional<WrittenPage> page;
        if (!image.isNull()) {
            page =
                WrittenPage{image.size(), image.pixelColor(image.width() / 2, image.height() / 2)};
        }
        pages.emplace(entry.path().filename().string(), page);
    }
    return pages;
}

void ExpectLetterPages(const WrittenPages& written, const std::string& baseName,
                       const std::vector<QColor>& colours) {
    std::vector<std::string> expectedNames;
    for (std::size_t page = 1; page <= colours.size(); ++page) {
        expectedNames.push_back(baseName + "-" + std::to_string(page) + ".jpg");
    }
    std::vector<std::string> names;
    for (const auto& [name, page] : written) {
        names.push_back(name);
    }
    EXPECT_EQ(names, expectedNames) << "no other file, no temporary file";

    for (std::size_t i = 0; i < colours.size(); ++i) {
        SCOPED_TRACE(expectedNames[i]);
        ASSERT_TRUE(written.contains(expectedNames[i]));
        const std::optional<WrittenPage>& page = written.at(expectedNames[i]);
        ASSERT_TRUE(page.has_value()) << "the file is complete";
        EXPECT_EQ(page->size, QSize(935, 1210));
        EXPECT_NEAR(page->centre.red(), colours[i].red(), 40);
        EXPECT_NEAR(page->centre.green(), colours[i].green(), 40);
        EXPECT_NEAR(page->centre.blue(), colours[i].blue(), 40);
    }
}

bool ShowsItsEnd(const Snapshot& now) {
    return now.button == "Done" && now.enabled;
}

// The output folder as it was read back at the first moment the run showed how it ended.
struct EndWatch {
    std::optional<WrittenPages> atEnd;
    std::string status;
};

TEST_F(ConversionRunTest, EveryPageIsWrittenAndCompleteWhenTheRunShowsItIsCompleted) {
    List({WritePdf("colours.pdf", LetterPdf(kSixColours))});

    EndWatch end;
    RunConversion([&](frmProgress&, const Snapshot& now) {
        if (ShowsItsEnd(now) && !end.atEnd) {
            end.atEnd = ReadBack(out);
            end.status = now.status;
        }
    });

    ASSERT_TRUE(end.atEnd.has_value());
    EXPECT_EQ(end.status, "Status: Completed.");
    ExpectLetterPages(*end.atEnd, "colours", kSixColours);
    EXPECT_EQ(desktop.handedOver(), (std::vector<testsupport::HandOver>{{"open", out}}));
}

TEST_F(ConversionRunTest, ACancelledRunWritesAllOfTheDocumentInHandAndNothingOfTheNext) {
    const std::vector<QColor> nextColours(kSixColours.rbegin(), kSixColours.rend());
    List({WritePdf("first.pdf", LetterPdf(kSixColours)),
          WritePdf("next.pdf", LetterPdf(nextColours))});

    EndWatch end;
    bool pressed = false;
    RunConversion([&](frmProgress& window, const Snapshot& now) {
        if (!pressed && now.source == "Source: first.pdf") {
            pressed = true;
            QTest::mouseClick(window.cmdCancel, Qt::LeftButton);
        }
        if (ShowsItsEnd(now) && !end.atEnd) {
            end.atEnd = ReadBack(out);
            end.status = now.status;
        }
    });

    ASSERT_TRUE(pressed);
    ASSERT_TRUE(end.atEnd.has_value());
    EXPECT_EQ(end.status, "Status: Cancelled.");
    ExpectLetterPages(*end.atEnd, "first", kSixColours);
    // Nothing comes later either: the window has closed, and with it every thread of its run.
    ExpectLetterPages(ReadBack(out), "first", kSixColours);
    EXPECT_TRUE(desktop.handedOver().empty());
}

TEST_F(ConversionRunTest, TheLastDocumentSavedUnderANameWins) {
    // Two documents of the same base name in different folders, listed by turns.
    fs::create_directory(temp.file("a"));
    fs::create_directory(temp.file("b"));
    const std::string first =
        WritePdf("a/Report.pdf", testsupport::MakePdf(FilledPages({kRed, kBlue})));
    const std::string second =
        WritePdf("b/Report.pdf", testsupport::MakePdf(FilledPages({kBlue, kRed})));
    List({first, second, first, second});

    const testsupport::RunRecord run = RunConversion();

    EXPECT_EQ(run.trace.back().status, "Status: Completed.");
    EXPECT_EQ(OutputFiles(), (std::vector<std::string>{"Report-1.jpg", "Report-2.jpg"}));
    ExpectPageColour(out + "/Report-1.jpg", kBlue);
    ExpectPageColour(out + "/Report-2.jpg", kRed);
}

} // namespace
