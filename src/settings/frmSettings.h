#pragma once

#include "Options.h"

#include <QDialog>
#include <QString>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

// The settings dialog. Its controls are the live copy of the options: the program creates it
// hidden on first use and keeps it until the user closes it with its close box, which destroys
// it with its values (nothing is saved); the next use creates it anew with its design values.
// OK writes the options to settings.ini and hides it; Cancel reloads them from there and hides
// it. No button is the default or the cancel button: Enter presses the focused button only,
// and Escape does nothing.
class frmSettings : public QDialog {
    Q_OBJECT

public:
    // The one dialog, created hidden with its design values when it does not exist.
    static frmSettings& instance();
    // False from the moment the close box is used until the next instance().
    static bool isLoaded();
    // Destroys the dialog with its values, as its close box does.
    static void unload();

    // Shows the dialog (creating it first if need be) modally over `owner`, the main window,
    // and returns once OK or Cancel hides it or its close box destroys it. The first showing of
    // each dialog centres it over the owner with the focus on Browse; later showings keep its
    // place and its focus.
    static void ShowModal(QWidget* owner);

    // The options as the controls hold them now.
    Options CurrentOptions() const;

    // The output folder: shown in txtOutputFolder, and kept byte for byte as given, also when
    // it is not UTF-8, for as long as the text box shows what it was given.
    void SetOutputFolder(const std::string& folder);
    std::string OutputFolder() const;

    // Set or clear one colour option. Setting one clears the other; clearing one leaves the
    // other as it is, so both may end up clear.
    void SetOption8bpp(bool set);
    void SetOption24bpp(bool set);

    QLabel* lblOutputFolder;
    QLineEdit* txtOutputFolder;
    QPushButton* cmdBrowse;
    QLabel* lblJPGSettings;
    QLabel* lblQuality;
    QScrollBar* sldJPGQuality;
    QLabel* lblJPGValue;
    QLabel* lblColorDepth;
    QRadioButton* rbJPG8bpp;
    QRadioButton* rbJPG24bpp;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    frmSettings();
    ~frmSettings() override;

    void SetOwner(QWidget* owner);

    std::string outputFolder_;
    QString outputFolderShown_;

    void cmdBrowse_Click();
    void cmdCancel_Click();
    void cmdOK_Click();
    void sldJPGQuality_Change();
};
