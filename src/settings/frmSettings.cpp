#include "frmSettings.h"

#include "platform/FileSystem.h"
#include "platform/Twips.h"
#include "resources/Artwork.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace {

QPointer<frmSettings>& LoadedDialog() {
    static QPointer<frmSettings> dialog;
    return dialog;
}

template <typename Control> Control* Place(QWidget* parent, const char* name, QRect twips) {
    auto* control = new Control(parent);
    control->setObjectName(name);
    control->setGeometry(platform::TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return control;
}

QLabel* PlaceLabel(QWidget* parent, const char* name, const char* caption, QRect twips) {
    auto* label = Place<QLabel>(parent, name, twips);
    label->setText(caption);
    return label;
}

QPushButton* PlaceButton(QWidget* parent, const char* name, const char* caption, QRect twips) {
    auto* button = Place<QPushButton>(parent, name, twips);
    button->setText(caption);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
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

frmSettings::frmSettings() : QDialog(nullptr) {
    setObjectName("frmSettings");
    setWindowTitle("Settings...");
    setWindowIcon(resources::ApplicationIcon());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(platform::TwipsToPixels(8220), platform::TwipsToPixels(5100));

    lblOutputFolder = PlaceLabel(this, "lblOutputFolder", "Output Folder:", {240, 240, 1695, 375});
    txtOutputFolder = Place<QLineEdit>(this, "txtOutputFolder", {240, 480, 6495, 375});
    txtOutputFolder->setText(QString::fromStdString(platform::HomeFolderChild("Velmora")));
    txtOutputFolder->setEnabled(false);
    cmdBrowse = PlaceButton(this, "cmdBrowse", "Browse", {6840, 360, 1200, 495});
    lblJPGSettings = PlaceLabel(this, "lblJPGSettings", "JPG Settings:", {240, 1440, 1695, 375});
    lblQuality = PlaceLabel(this, "lblQuality", "Quality:", {240, 1850, 1695, 375});
    sldJPGQuality = Place<QScrollBar>(this, "sldJPGQuality", {1320, 1800, 4935, 255});
    sldJPGQuality->setOrientation(Qt::Horizontal);
    sldJPGQuality->setRange(1, 100);
    sldJPGQuality->setSingleStep(1);
    sldJPGQuality->setPageStep(1);
    sldJPGQuality->setValue(75);
    // The label follows the value when the thumb is released, not while it is dragged.
    sldJPGQuality->setTracking(false);
    sldJPGQuality->setFocusPolicy(Qt::StrongFocus);
    lblJPGValue = PlaceLabel(this, "lblJPGValue", "75", {6410, 1850, 375, 375});
    lblColorDepth = PlaceLabel(this, "lblColorDepth", "Color Depth:", {240, 2520, 1695, 375});
    rbJPG8bpp = Place<QRadioButton>(this, "rbJPG8bpp", {1320, 2520, 1935, 255});
    rbJPG8bpp->setText("Grayscale - 8 bpp");
    rbJPG24bpp = Place<QRadioButton>(this, "rbJPG24bpp", {3720, 2520, 2175, 255});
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

    connect(sldJPGQuality, &QScrollBar::valueChanged, this, &frmSettings::sldJPGQuality_Change);
}

frmSettings::~frmSettings() = default;

Options frmSettings::CurrentOptions() const {
    return Options{txtOutputFolder->text().toStdString(), sldJPGQuality->value(),
                   rbJPG24bpp->isChecked(), rbJPG8bpp->isChecked()};
}

void frmSettings::SetOption8bpp(bool set) {
    SetOptionButton(rbJPG8bpp, set);
}

void frmSettings::SetOption24bpp(bool set) {
    SetOptionButton(rbJPG24bpp, set);
}

void frmSettings::sldJPGQuality_Change() {
    lblJPGValue->setText(QString::number(sldJPGQuality->value()));
}
