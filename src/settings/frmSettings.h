#pragma once

#include "Options.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

// The settings dialog. Its controls are the live copy of the options: the program creates it
// hidden on first use and keeps it until the user closes it with its close box.
class frmSettings : public QDialog {
    Q_OBJECT

public:
    // The one dialog, created hidden with its design values when it does not exist.
    static frmSettings& instance();
    static bool isLoaded();
    // Destroys the dialog with its values, as its close box does.
    static void unload();

    // The options as the controls hold them now.
    Options CurrentOptions() const;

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

private:
    frmSettings();
    ~frmSettings() override;

    void sldJPGQuality_Change();
};
