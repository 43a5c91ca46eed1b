#include "MainWindowFixture.h"
#include "RunWatcher.h"
#include "support/ModalDriver.h"

#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest/QTest>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

using ConvertTest = MainWindowFixture;

QString Corpus(const char* name) {
    return QString(VELMORA_CORPUS_DIR) + "/" + name;
}

TEST_F(ConvertTest, ConvertWritesEveryPageAndDoneReturnsToTheMainWindow) {
    const std::string out = config.file("out");
    frmSettings::instance().txtOutputFolder->setText(QString::fromStdString(out));
    FillList({Corpus("pdflatex-4-pages.pdf"), Corpus("minimal-document.pdf")});
    window->lvPhoto->setCurrentRow(0);

    testsupport::RunWatcher watcher(*window);
    QTest::mouseClick(window->cmdConvert, Qt::LeftButton);

    ASSERT_TRUE(watcher.record.ended);
    EXPECT_EQ(watcher.record.trace.back().status, "Status: Completed.");
    for (const char* name :
         {"pdflatex-4-pages-1.jpg", "pdflatex-4-pages-2.jpg", "pdflatex-4-pages-3.jpg",
          "pdflatex-4-pages-4.jpg", "minimal-document.jpg"}) {
        SCOPED_TRACE(name);
        QImageReader reader(QString::fromStdString(out + "/" + name));
        EXPECT_EQ(reader.format(), "jpeg");
        EXPECT_EQ(reader.size(), QSize(910, 1287)); // A4 at 110 dpi
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 5);
    EXPECT_EQ(handedOver, (decltype(handedOver){{"open", out}}));
    EXPECT_EQ(ListEntries(),
              QStringList({Corpus("pdflatex-4-pages.pdf"), Corpus("minimal-document.pdf")}));
    EXPECT_EQ(SelectedIndex(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ConvertTest, SettingsMenuShowsTheLiveOptionsOverTheMainWindow) {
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
    EXPECT_FALSE(frmSettings::instance().isVisible());
    EXPECT_NE(testsupport::ReadFile(strDataPath + "/settings.ini").find("sldJPGQuality=42"),
              std::string::npos);
}

} // namespace
