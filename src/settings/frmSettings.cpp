#include "settings/frmSettings.h"

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/Twips.h"
#include "platform/WindowFrame.h"
#include "resources/Artwork.h"
#include "resources/Product.h"
#include "settings/Module3.h"
#include "settings/SettingsFile.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QWindow>
#include <string>

namespace settings {

using platform::PlaceButton;
using platform::PlaceControl;
using platform::PlaceLabel;

namespace {

QPointer<frmSettings>& LoadedDialog() {
    static QPointer<frmSettings> dialog;
    return dialog;
}

void SetOptionButton(QRadioButton* button, bool set) {
    if (set) {
        button->setChecked(true);
        return;
    }
    // An exclusive button refuses to be cleared directly; a load may still clear both.
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

// The option pair is one tab stop, entered at the set button, or at the first when neither is.
void PutTabStopOnSetOption(QRadioButton* first, QRadioButton* second) {
    QRadioButton* stop = second->isChecked() ? second : first;
    for (QRadioButton* button : {first, second}) {
        const int policy = button->focusPolicy();
        button->setFocusPolicy(static_cast<Qt::FocusPolicy>(
            button == stop ? policy | Qt::TabFocus : policy & ~Qt::TabFocus));
    }
}

std::string FlagText(bool set) {
    return set ? "True" : "False";
}

} // namespace

frmSettings& frmSettings::instance() {
    QPointer<frmSettings>& dialog = LoadedDialog();
    if (dialog.isNull()) {
        dialog = new frmSettings();
    }
    return *dialog;
}

bool frmSettings::isLoaded() {
    return !LoadedDialog().isNull();
}

void frmSettings::unload() {
    delete LoadedDialog().data();
}

void frmSettings::ShowModal(QWidget* owner) {
    frmSettings& dialog = instance();
    dialog.SetOwner(owner);
    // Placed over the owner on the first showing only; later showings keep its place.
    if (!dialog.testAttribute(Qt::WA_Moved)) {
        platform::CentreOverOwner(&dialog, owner);
    }
    dialog.exec();
}

frmSettings::frmSettings() : QDialog(nullptr) {
    setObjectName("frmSettings");
    setWindowTitle("Settings...");
    setWindowIcon(resources::ApplicationIcon());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(platform::TwipsToPixels(8220), platform::TwipsToPixels(5100));

    lblOutputFolder = PlaceLabel(this, "lblOutputFolder", "Output Folder:", {240, 240, 1695, 375});
    txtOutputFolder = PlaceControl<QLineEdit>(this, "txtOutputFolder", {240, 480, 6495, 375});
    // A folder longer than the box shows its start, as a disabled text box does.
    connect(txtOutputFolder, &QLineEdit::textChanged, txtOutputFolder,
            [this] { txtOutputFolder->setCursorPosition(0); });
    SetOutputFolder(platform::HomeFolderChild("Velmora"));
    txtOutputFolder->setEnabled(false);
    cmdBrowse = PlaceButton(this, "cmdBrowse", "Browse", {6840, 360, 1200, 495});
    lblJPGSettings = PlaceLabel(this, "lblJPGSettings", "JPG Settings:", {240, 1440, 1695, 375});
    lblQuality = PlaceLabel(this, "lblQuality", "Quality:", {240, 1850, 1695, 375});
    sldJPGQuality = PlaceControl<platform::FocusMarkedScrollBar>(this, "sldJPGQuality",
                                                                 {1320, 1800, 4935, 255});
    sldJPGQuality->setOrientation(Qt::Horizontal);
    sldJPGQuality->setRange(1, 100);
    sldJPGQuality->setSingleStep(1);
    sldJPGQuality->setPageStep(1);
    sldJPGQuality->setValue(75);
    // The label follows the value when the thumb is released, not while it is dragged.
    sldJPGQuality->setTracking(false);
    // Qt's scroll bars turn the arrow keys round; here Left lowers the value and Right raises it,
    // as the thumb moves.
    sldJPGQuality->setInvertedControls(false);
    sldJPGQuality->setFocusPolicy(Qt::StrongFocus);
    lblJPGValue = PlaceLabel(this, "lblJPGValue", "75", {6410, 1850, 375, 375});
    lblColorDepth = PlaceLabel(this, "lblColorDepth", "Color Depth:", {240, 2520, 1695, 375});
    rbJPG8bpp = PlaceControl<QRadioButton>(this, "rbJPG8bpp", {1320, 2520, 1935, 255});
    rbJPG8bpp->setText("Grayscale - 8 bpp");
    rbJPG24bpp = PlaceControl<QRadioButton>(this, "rbJPG24bpp", {3720, 2520, 2175, 255});
    rbJPG24bpp->setText("RGB - 24 bpp");
    rbJPG24bpp->setChecked(true);
    cmdOK = PlaceButton(this, "cmdOK", "OK", {5520, 4320, 1200, 495});
    cmdOK->setToolTip("OK");
    cmdCancel = PlaceButton(this, "cmdCancel", "Cancel", {6840, 4320, 1200, 495});
    cmdCancel->setToolTip("Cancel");

    setTabOrder(txtOutputFolder, cmdBrowse);
    setTabOrder(cmdBrowse, rbJPG8bpp);
    setTabOrder(rbJPG8bpp, rbJPG24bpp);
    setTabOrder(rbJPG24bpp, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, sldJPGQuality);
    cmdBrowse->setFocus();

    connect(cmdBrowse, &QPushButton::clicked, this, &frmSettings::cmdBrowse_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSettings::cmdCancel_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmSettings::cmdOK_Click);
    connect(sldJPGQuality, &QScrollBar::valueChanged, this, &frmSettings::sldJPGQuality_Change);
    for (QRadioButton* option : {rbJPG8bpp, rbJPG24bpp}) {
        connect(option, &QRadioButton::toggled, this,
                [this] { PutTabStopOnSetOption(rbJPG8bpp, rbJPG24bpp); });
    }
    PutTabStopOnSetOption(rbJPG8bpp, rbJPG24bpp);
    platform::GroupOptionButtons(this, {rbJPG8bpp, rbJPG24bpp});
    platform::KeepLabelsOnTop(this);
}

frmSettings::~frmSettings() = default;

void frmSettings::SetOwner(QWidget* owner) {
    // The dialog stays a window of its own, so that it outlives any owner; the owner only
    // places it and is blocked while it shows.
    QWindow* ownerWindow = nullptr;
    if (owner != nullptr) {
        owner->window()->winId();
        ownerWindow = owner->window()->windowHandle();
    }
    winId();
    windowHandle()->setTransientParent(ownerWindow);
}

void frmSettings::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmSettings::closeEvent(QCloseEvent* event) {
    // The close box unloads the dialog with its values. It may be inside its own modal loop,
    // so it goes once that loop has ended, but the next use already gets a new one.
    event->accept();
    if (LoadedDialog() == this) {
        LoadedDialog() = nullptr;
    }
    deleteLater();
}

Options frmSettings::CurrentOptions() const {
    return Options{OutputFolder(), sldJPGQuality->value(), rbJPG24bpp->isChecked(),
                   rbJPG8bpp->isChecked()};
}

void frmSettings::ApplyOptions(const Options& options) {
    SetOption8bpp(options.rbJPG8bpp);
    SetOption24bpp(options.rbJPG24bpp);
    sldJPGQuality->setValue(options.sldJPGQuality);
    SetOutputFolder(options.txtOutputFolder);
}

void frmSettings::SetOutputFolder(const std::string& folder) {
    outputFolder_ = folder;
    outputFolderShown_ = QString::fromStdString(folder);
    txtOutputFolder->setText(outputFolderShown_);
}

std::string frmSettings::OutputFolder() const {
    // A text box holds Unicode text only, so bytes that are not UTF-8 would come back changed.
    if (txtOutputFolder->text() == outputFolderShown_) {
        return outputFolder_;
    }
    return txtOutputFolder->text().toStdString();
}

void frmSettings::SetOption8bpp(bool set) {
    SetOptionButton(rbJPG8bpp, set);
}

void frmSettings::SetOption24bpp(bool set) {
    SetOptionButton(rbJPG24bpp, set);
}

void frmSettings::cmdBrowse_Click() {
    try {
        const std::string folder = Module3::BrowseForFolder(this, "Select folder");
        if (!folder.empty()) {
            SetOutputFolder(folder);
        }
    } catch (const Module3::BrowseError& error) {
        platform::MsgBox(this, std::to_string(error.number()) + "\n" + error.description(),
                         platform::kOkOnly, resources::kMessageTitle);
    }
}

void frmSettings::cmdCancel_Click() {
    ApplyOptions(settings::LoadSettings());
    hide();
}

void frmSettings::cmdOK_Click() {
    // Every OK writes all four keys, in this order; a failed write goes unnoticed. The four
    // writes share one wait, so that another copy holding the file keeps OK for that wait at
    // most.
    const platform::WriteLock lock = settings::IniWriteLock();
    settings::SaveIni("Options", "rbJPG8bpp", FlagText(rbJPG8bpp->isChecked()), lock);
    settings::SaveIni("Options", "rbJPG24bpp", FlagText(rbJPG24bpp->isChecked()), lock);
    settings::SaveIni("Options", "sldJPGQuality", std::to_string(sldJPGQuality->value()), lock);
    settings::SaveIni("Options", "txtOutputFolder", OutputFolder(), lock);
    hide();
}

void frmSettings::sldJPGQuality_Change() {
    lblJPGValue->setText(QString::number(sldJPGQuality->value()));
}

} // namespace settings
