#pragma once

#include "conversion/RunWatcher.h"
#include "imaging/TestPdf.h"
#include "settings/Options.h"
#include "support/HandOverRecorder.h"
#include "support/TempFolder.h"

#include <QColor>
#include <QListWidget>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace testsupport {

inline const QColor kRed(255, 0, 0);
inline const QColor kBlue(0, 0, 255);

// Pages of 2 x 1 inches, each filled with one colour.
std::vector<TestPage> FilledPages(const std::vector<QColor>& colours);

// Expects the JPEG file at `path` to hold a page of FilledPages in `colour`.
void ExpectPageColour(const std::string& path, const QColor& colour);

// A real conversion over a real owner window and list, with options of the test's own and the
// desktop hand-over recorded.
class ConversionRunFixture : public testing::Test {
protected:
    ConversionRunFixture();

    void SetOutputFolder(const std::string& folder);
    // Starts a conversion of the list with the test's options, as the main window does, watches
    // it and closes it with "Done" once it has ended.
    RunRecord RunConversion(RunWatcher::Step onPass = {}, RunWatcher::Step onWaitingPass = {});
    void List(const std::vector<std::string>& paths);
    std::vector<std::string> Listed() const;
    // A PDF file in the test's own folder.
    std::string WritePdf(const std::string& name, const std::string& content) const;
    // A document of one A4 page with text in an embedded font and an image.
    std::string WriteOnePage(const std::string& name) const;
    // A document of the four MixedPages.
    std::string WriteFourPages(const std::string& name) const;
    // The names in the output folder, sorted.
    std::vector<std::string> OutputFiles() const;
    // The row of the list's selected entry; -1 when none is selected.
    int SelectedRow() const;
    bool ProgressWindowGone() const;

    TempFolder temp;
    const std::string out = temp.file("out");
    QWidget owner;
    QListWidget lvPhoto{&owner};
    // What the run reads as its options, at the moment it reads them.
    settings::Options options;
    HandOverRecorder desktop;
};

} // namespace testsupport
