#pragma once

#include "mainwin/frmDummy.h"
#include "mainwin/frmMain.h"
#include "platform/Shell.h"
#include "settings/DataFolder.h"
#include "settings/frmSettings.h"
#include "support/TempFolder.h"

#include <QPointer>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

// A freshly loaded main window in a configuration folder of its own, with the desktop hand-over
// recorded instead of performed.
class MainWindowFixture : public testing::Test {
protected:
    void SetUp() override {
        platform::SetShellHandler([this](const std::string& verb, const std::string& item) {
            handedOver.emplace_back(verb, item);
        });
        window = new frmMain();
        window->show();
    }

    void TearDown() override {
        delete window.data();
        frmSettings::unload();
        frmDummy::unload();
        strDataPath.clear();
        platform::SetShellHandler({});
    }

    QStringList ListEntries() const;
    // The selected entry's index, or -1.
    int SelectedIndex() const;
    void FillList(const QStringList& entries);

    testsupport::TempFolder config;
    testsupport::ScopedEnv xdg{"XDG_CONFIG_HOME", config.path()};
    QPointer<frmMain> window;
    std::vector<std::pair<std::string, std::string>> handedOver;
};

// Answers the next file dialog by typing `names` (relative to `folder`) into its name box and
// pressing Open; an empty list presses Cancel.
void ChooseInNextFileDialog(const QString& folder, const QStringList& names);
