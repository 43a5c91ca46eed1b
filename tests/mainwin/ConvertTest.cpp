/*
 * Drives the main window end to end. One test writes generated PDF files, lists them and clicks
 * Convert. A RunWatcher then confirms the run ended, and the test checks which JPEG files landed
 * in the output folder and at what pixel sizes. The other test opens the settings dialog from the
 * menu while a modal driver answers it, and checks that it shows the live singleton's values and
 * saves them.
 */
#include "conversion/RunWatcher.h"
#include "imaging/TestPdf.h"
#include "mainwin/MainWindowFixture.h"
#include "support/ModalDriver.h"

#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest/QTest>
#include <filesystem>

using settings::frmSettings;
using settings::strDataPath;

namespace fs = std::filesystem;

namespace {

using ConvertTest = MainWindowFixture;

TEST_F(ConvertTest, ConvertWritesEveryPageAndDoneReturnsToTheMainWindow) {
    const testsupport::TempFolder documents;
    const std::string report = documents.file("report.pdf");
    const std::string memo = documents.file("memo.pdf");
    testsupport::WriteFile(report, testsupport::MakeRichPdf(testsupport::MixedPages()));
    testsupport::WriteFile(memo, testsupport::MakeRichPdf({testsupport::MixedPages().front()}));
    const QStringList listed = {QString::fromStdString(report), QString::fromStdString(memo)};
    const std::string out = config.file("out");
    // Conversion writes into this folder; the count of five entries below shows nothing else lands
    // there.
    frmSettings::instance().txtOutputFolder->setText(QString::fromStdString(out));
    FillList(listed);
    window->lvPhoto->setCurrentRow(0);

    testsupport::RunWatcher watcher(*window);
    QTest::mouseClick(window->cmdConvert, Qt::LeftButton);

    ASSERT_TRUE(watcher.record.ended);
    EXPECT_EQ(watcher.record.trace.back().status, "Status: Completed.");
    // Each page at its size and turn, at 110 dpi.
    const std::vector<std::pair<const char*, QSize>> files = {
        {"report-1.jpg", {910, 1287}}, {"report-2.jpg", {1210, 935}}, {"report-3.jpg", {550, 880}},
        {"report-4.jpg", {1287, 910}}, {"memo.jpg", {910, 1287}},
    };
    // The four-page file yields one JPEG per page with a "-N" suffix, while the one-page file
    // keeps its bare name, as memo.jpg shows.
    for (const auto& [name, size] : files) {
        SCOPED_TRACE(name);
        QImageReader reader(QString::fromStdString(out + "/" + name));
        EXPECT_EQ(reader.format(), "jpeg");
        EXPECT_EQ(reader.size(), size);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 5);
    // The run's only hand-over to the desktop is opening the output folder.
    EXPECT_EQ(desktop.handedOver(), (std::vector<testsupport::HandOver>{{"open", out}}));
    EXPECT_EQ(ListEntries(), listed);
    EXPECT_EQ(SelectedIndex(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ConvertTest, SettingsMenuShowsTheLiveOptionsOverTheMainWindow) {
    // Changed on the singleton before the menu opens, so a dialog showing 42 must be that live
    // instance.
    frmSettings::instance().sldJPGQuality->setValue(42);
    bool shown = false;
    testsupport::OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<frmSettings*>(modal);
        ASSERT_NE(dialog, nullptr);
        shown = true;
        EXPECT_EQ(dialog->sldJPGQuality->value(), 42);
        EXPECT_EQ(QApplication::activeModalWidget(), dialog);
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    });
    window->mnuSettings->trigger();
    EXPECT_TRUE(shown);
    // After OK the dialog is hidden, not left open, and the value has been written to settings.ini
    // under the data path.
    EXPECT_FALSE(frmSettings::instance().isVisible());
    EXPECT_NE(testsupport::ReadFile(strDataPath + "/settings.ini").find("sldJPGQuality=42"),
              std::string::npos);
}

} // namespace
