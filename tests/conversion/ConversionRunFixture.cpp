/*
 * Builds what the conversion tests share: PDF pages of one solid colour, a check of a converted
 * page's colour, and a fixture whose owner window and list play the main window's part. The
 * constructor points the options at an "out" folder inside the test's temporary folder, which does
 * not exist yet. RunConversion hands the run a lambda that copies `options` each time it is read,
 * so a test changes the run's settings by changing that member. The other members read back the
 * list, the selection, the output folder and whether a progress window is left.
 */
#include "conversion/ConversionRunFixture.h"

#include "conversion/frmProgress.h"
#include "imaging/TestJpeg.h"

#include <QImage>
#include <QLineEdit>
#include <algorithm>
#include <filesystem>

using conversion::frmProgress;

namespace testsupport {

namespace fs = std::filesystem;

std::vector<TestPage> FilledPages(const std::vector<QColor>& colours) {
    std::vector<TestPage> pages;
    for (const QColor& colour : colours) {
        // Each page is 144 x 72 points, 2 x 1 inches, filled with the colour as 0 to 1 fractions;
        // kRed gives "1 0 0 rg 0 0 144 72 re f".
        const QString fill = QString("%1 %2 %3 rg 0 0 144 72 re f")
                                 .arg(colour.redF())
                                 .arg(colour.greenF())
                                 .arg(colour.blueF());
        pages.push_back({144, 72, 0, fill.toStdString()});
    }
    return pages;
}

void ExpectPageColour(const std::string& path, const QColor& colour) {
    SCOPED_TRACE(path);
    const QImage image = ReadJpeg(path);
    ASSERT_FALSE(image.isNull());
    // 2 x 1 inches at 110 dots per inch.
    EXPECT_EQ(image.size(), QSize(220, 110));
    // Only the centre pixel is checked, with a margin of 40 in each channel to allow for JPEG
    // loss.
    const QColor centre = image.pixelColor(110, 55);
    EXPECT_NEAR(centre.red(), colour.red(), 40);
    EXPECT_NEAR(centre.green(), colour.green(), 40);
    EXPECT_NEAR(centre.blue(), colour.blue(), 40);
}

ConversionRunFixture::ConversionRunFixture() {
    SetOutputFolder(out);
    owner.resize(960, 720);
    // With single selection, SelectedRow's one-entry test reads the one entry the run left
    // selected.
    lvPhoto.setSelectionMode(QAbstractItemView::SingleSelection);
    owner.show();
}

void ConversionRunFixture::SetOutputFolder(const std::string& folder) {
    options.txtOutputFolder = folder;
}

RunRecord ConversionRunFixture::RunConversion(RunWatcher::Step onPass,
                                              RunWatcher::Step onWaitingPass) {
    return testsupport::RunConversion(
        owner, lvPhoto, [this] { return options; }, std::move(onPass), std::move(onWaitingPass));
}

void ConversionRunFixture::List(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        lvPhoto.addItem(QString::fromStdString(path));
    }
}

std::vector<std::string> ConversionRunFixture::Listed() const {
    std::vector<std::string> paths;
    for (int i = 0; i < lvPhoto.count(); ++i) {
        paths.push_back(lvPhoto.item(i)->text().toStdString());
    }
    return paths;
}

std::string ConversionRunFixture::WritePdf(const std::string& name,
                                           const std::string& content) const {
    const std::string path = temp.file(name);
    WriteFile(path, content);
    return path;
}

std::string ConversionRunFixture::WriteOnePage(const std::string& name) const {
    return WritePdf(name, MakeRichPdf({MixedPages().front()}));
}

std::string ConversionRunFixture::WriteFourPages(const std::string& name) const {
    return WritePdf(name, MakeRichPdf(MixedPages()));
}

std::vector<std::string> ConversionRunFixture::OutputFiles() const {
    return testsupport::FolderEntries(out);
}

int ConversionRunFixture::SelectedRow() const {
    const QList<QListWidgetItem*> selected = lvPhoto.selectedItems();
    // More than one selected entry also gives -1, which single selection rules out.
    return selected.size() == 1 ? lvPhoto.row(selected.front()) : -1;
}

bool ConversionRunFixture::ProgressWindowGone() const {
    // findChild searches all descendants, so this is true only when no frmProgress is left
    // anywhere under the owner.
    return owner.findChild<frmProgress*>() == nullptr;
}

} // namespace testsupport
