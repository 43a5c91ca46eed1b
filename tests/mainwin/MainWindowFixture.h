#pragma once

#include "mainwin/frmDummy.h"
#include "mainwin/frmMain.h"
#include "settings/DataFolder.h"
#include "settings/frmSettings.h"
#include "support/HandOverRecorder.h"
#include "support/TempFolder.h"

#include <QPointer>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A freshly loaded main window in a configuration folder of its own, with the desktop hand-over
// recorded instead of performed.
class MainWindowFixture : public testing::Test {
protected:
    void SetUp() override {
        window = new mainwin::frmMain();
        window->show();
    }

    void TearDown() override {
        delete window.data();
        settings::frmSettings::unload();
        mainwin::frmDummy::unload();
        settings::strDataPath.clear();
    }

    QStringList ListEntries() const;
    // The selected entry's index, or -1.
    int SelectedIndex() const;
    void FillList(const QStringList& entries);

    testsupport::TempFolder config;
    testsupport::ScopedEnv xdg{"XDG_CONFIG_HOME", config.path()};
    QPointer<mainwin::frmMain> window;
    testsupport::HandOverRecorder desktop;
};

// Answers the next file dialog by typing `names` (relative to `folder`) into its name box and
// pressing Open; an empty list presses Cancel.
void ChooseInNextFileDialog(const QString& folder, const QStringList& names);
