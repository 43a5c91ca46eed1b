#include "settings/Module3.h"

#include "support/ModalDriver.h"
#include "support/TempFolder.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using testsupport::MakeFolderOfLength;

namespace {

QFileDialog* AsChooser(QWidget* modal) {
    auto* chooser = qobject_cast<QFileDialog*>(modal);
    if (chooser == nullptr) {
        ADD_FAILURE() << "expected the folder chooser, got " << modal->metaObject()->className();
        modal->close();
    }
    return chooser;
}

void PressCancel(QFileDialog* chooser) {
    auto* buttons = chooser->findChild<QDialogButtonBox*>("buttonBox");
    QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
}

// Types `path` into the chooser's name field and presses Enter, as a user confirming it does.
void TypeAndConfirm(QFileDialog* chooser, const std::string& path) {
    auto* edit = chooser->findChild<QLineEdit*>("fileNameEdit");
    edit->setText(QString::fromStdString(path));
    QTest::keyClick(edit, Qt::Key_Return);
}

// Answers the next folder chooser with `answer`.
void OnNextChooser(std::function<void(QFileDialog*)> answer) {
    testsupport::OnNextModal([answer](QWidget* modal) {
        if (QFileDialog* chooser = AsChooser(modal)) {
            answer(chooser);
        }
    });
}

void ChooseInNextChooser(const std::string& path) {
    OnNextChooser([path](QFileDialog* chooser) { TypeAndConfirm(chooser, path); });
}

TEST(Module3, ClosingTheChooserWithoutAFolderGivesEmptyText) {
    const std::pair<const char*, std::function<void(QFileDialog*)>> ways[] = {
        {"Cancel button", PressCancel},
        {"Escape", [](QFileDialog* chooser) { QTest::keyClick(chooser, Qt::Key_Escape); }},
        {"close box", [](QFileDialog* chooser) { chooser->close(); }},
    };
    for (const auto& [way, answer] : ways) {
        SCOPED_TRACE(way);
        OnNextChooser(answer);
        EXPECT_EQ(Module3::BrowseForFolder(nullptr, "Select folder"), "");
    }
}

TEST(Module3, GivesTheChosenFolderAsTheChooserStatesIt) {
    testsupport::TempFolder temp;
    const std::string odd = temp.file(R"(back\slash and  blanks)");
    std::filesystem::create_directory(odd);
    for (const std::string& folder : {std::string("/"), temp.path(), odd}) {
        SCOPED_TRACE(folder);
        ChooseInNextChooser(folder);
        EXPECT_EQ(Module3::BrowseForFolder(nullptr, "Select folder"), folder);
    }
}

TEST(Module3, PathOf255BytesOrMoreFailsWithNumber5) {
    testsupport::TempFolder temp;
    const std::string fits = MakeFolderOfLength(temp.file("fits"), 254);
    ChooseInNextChooser(fits);
    EXPECT_EQ(Module3::BrowseForFolder(nullptr, "Select folder"), fits);

    for (std::size_t length : {255u, 256u, 300u}) {
        SCOPED_TRACE(length);
        const std::string tooLong =
            MakeFolderOfLength(temp.file("long" + std::to_string(length)), length);
        ChooseInNextChooser(tooLong);
        try {
            Module3::BrowseForFolder(nullptr, "Select folder");
            ADD_FAILURE() << "no failure for a path of " << length << " bytes";
        } catch (const Module3::BrowseError& error) {
            EXPECT_EQ(error.number(), 5);
            EXPECT_STREQ(error.description(), "Invalid procedure call or argument");
        }
    }
}

TEST(Module3, ChooserOffersFoldersOnlyAndNoNewFolderButton) {
    testsupport::TempFolder temp;
    testsupport::WriteFile(temp.file("page.pdf"), "%PDF-1.4\n");
    bool stayedOpenOnAFile = false;
    QString caption;
    bool newFolderButtonShown = true;
    OnNextChooser([&](QFileDialog* chooser) {
        caption = chooser->windowTitle();
        auto* newFolder = chooser->findChild<QWidget*>("newFolderButton");
        newFolderButtonShown = newFolder != nullptr && newFolder->isVisible();
        TypeAndConfirm(chooser, temp.file("page.pdf"));
        stayedOpenOnAFile = chooser->isVisible();
        PressCancel(chooser);
    });

    EXPECT_EQ(Module3::BrowseForFolder(nullptr, "Select folder"), "");
    EXPECT_EQ(caption, "Select folder");
    EXPECT_FALSE(newFolderButtonShown);
    EXPECT_TRUE(stayedOpenOnAFile);
}

} // namespace
