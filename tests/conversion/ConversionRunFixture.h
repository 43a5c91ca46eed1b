#pragma once

#include "imaging/TestPdf.h"
#include "platform/Shell.h"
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

// A real conversion over a real owner window and list, with the desktop hand-over recorded.
class ConversionRunTest : public testing::Test {
protected:
    ConversionRunTest();
    ~ConversionRunTest() override;

    static void SetOutputFolder(const std::string& folder);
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
    std::vector<std::string> handedOver;

private:
    platform::ShellHandler previousShell_;
};

} // namespace testsupport
