#pragma once

#include <QMainWindow>
#include <string>

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;

// The main window: the list of PDF files to convert, its commands and the menus. Closing it
// ends the program shortly after.
class frmMain : public QMainWindow {
    Q_OBJECT

public:
    // Creates and loads the window: sets up the data folder and loads the options. The caller
    // shows it.
    frmMain();
    ~frmMain() override;

    // Settings operations that the rest of the program reaches through the main window.
    void LoadSettings();
    int SaveIni(const std::string& KeySection, const std::string& strKey,
                const std::string& KeyValue);
    void setLogPath();

    std::string strLogFolder;

    QLabel* lblFiles;
    QListWidget* lvPhoto;
    QPushButton* cmdAdd;
    QPushButton* cmdRemove;
    QPushButton* cmdRemoveAll;
    QPushButton* cmdConvert;
    QPushButton* cmdCancel;

    QMenu* mnuFile;
    QMenu* mnuOptions;
    QMenu* mnuHelp;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Initialize();
    void Form_Load();
    void InitDataFolder();
    void ApplyLayout(int outerWidth, int outerHeight);
    void ScheduleEnd();
    void CentreOnScreen();
};
