#pragma once

#include "platform/CommonDialog.h"

#include <QMainWindow>
#include <string>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;

namespace mainwin {

// The main window: the list of PDF files to convert, its commands and the menus. Closing it
// ends the program shortly after.
class frmMain : public QMainWindow {
    Q_OBJECT

public:
    // Creates and loads the window: sets up the data folder and loads the options. The caller
    // shows it.
    frmMain();
    ~frmMain() override;

    // Reads the stored options into the settings dialog's controls, creating the dialog hidden.
    void LoadSettings();

    // The data folder path as start-up worked it out, from which strDataPath is copied.
    std::string strLogFolder;

    QLabel* lblFiles;
    QListWidget* lvPhoto;
    QPushButton* cmdAdd;
    QPushButton* cmdRemove;
    QPushButton* cmdRemoveAll;
    QPushButton* cmdConvert;
    QPushButton* cmdCancel;
    platform::CommonDialog CommonDialog1;

    QMenu* mnuFile;
    QAction* mnuAdd;
    QAction* mnuRemove;
    QAction* mnuRemoveAll;
    QAction* munDash6;
    QAction* mnuConvert;
    QAction* mnuDash3;
    QAction* mnuExit;
    QMenu* mnuOptions;
    QAction* mnuSettings;
    QMenu* mnuHelp;
    QAction* mnuTutorials;
    QAction* mnuDash;
    QAction* mnuAbout;
    QMenu* mnuRight;
    QAction* mnuRightAdd;
    QAction* mnuRightRemove;
    QAction* mnuRightRemoveAll;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Initialize();
    void Form_Load();
    void CreateControls();
    void CreateMenus();
    void InitDataFolder();
    void LayOutToOuterSize();
    void ApplyLayout(int outerWidth, int outerHeight);
    void ScheduleEnd();

    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdRemoveAll_Click();
    void cmdConvert_Click();
    void lvPhoto_KeyDown(int keyCode);
    void lvPhoto_MouseDown(Qt::MouseButton button, QPoint globalPosition);
    void StartConversion();
    void mnuSettings_Click();
    void mnuTutorials_Click();
    void mnuAbout_Click();
};

} // namespace mainwin
