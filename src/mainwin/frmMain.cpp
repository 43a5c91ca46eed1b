#include "frmMain.h"

#include "MainLayout.h"
#include "frmDummy.h"
#include "platform/Events.h"
#include "platform/Twips.h"
#include "resources/Artwork.h"
#include "settings/DataFolder.h"
#include "settings/SettingsFile.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

using platform::PixelsToTwips;
using platform::TwipsRect;
using platform::TwipsToPixels;

namespace {

constexpr int kClientWidth = 12750;
constexpr int kClientHeight = 9270;

QPushButton* PlaceButton(QWidget* parent, const char* name, const char* caption, QRect twips) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    button->setAutoDefault(false);
    return button;
}

QFont LargeButtonFont() {
    QFont font("MS Sans Serif");
    font.setPointSizeF(9.75);
    font.setBold(true);
    return font;
}

} // namespace

frmMain::frmMain() {
    Form_Initialize();

    setObjectName("frmMain");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Quillmoor Velmora Converter");
    setWindowIcon(resources::ApplicationIcon());

    mnuFile = menuBar()->addMenu("&File");
    mnuFile->setObjectName("mnuFile");
    mnuOptions = menuBar()->addMenu("&Options");
    mnuOptions->setObjectName("mnuOptions");
    mnuHelp = menuBar()->addMenu("&Help");
    mnuHelp->setObjectName("mnuHelp");

    auto* client = new QWidget(this);
    client->setObjectName("client");
    setCentralWidget(client);

    lblFiles = new QLabel("PDF File(s)", client);
    lblFiles->setObjectName("lblFiles");
    lblFiles->setGeometry(TwipsRect(120, 120, 2175, 255));
    lvPhoto = new QListWidget(client);
    lvPhoto->setObjectName("lvPhoto");
    lvPhoto->setGeometry(TwipsRect(120, 360, 12495, 7080));
    lvPhoto->setSelectionMode(QAbstractItemView::SingleSelection);
    lvPhoto->setSortingEnabled(false);
    cmdAdd = PlaceButton(client, "cmdAdd", "Add", {120, 7560, 1200, 495});
    cmdAdd->setToolTip("Add");
    cmdRemove = PlaceButton(client, "cmdRemove", "Remove", {1440, 7560, 1200, 495});
    cmdRemove->setToolTip("Remove");
    cmdRemoveAll = PlaceButton(client, "cmdRemoveAll", "Remove All", {2760, 7560, 1200, 495});
    cmdRemoveAll->setToolTip("Remove");
    cmdConvert = PlaceButton(client, "cmdConvert", "Convert", {120, 8280, 12495, 855});
    cmdConvert->setFont(LargeButtonFont());
    cmdCancel = PlaceButton(client, "cmdCancel", "Cancel", {120, 8280, 12495, 855});
    cmdCancel->setFont(LargeButtonFont());
    cmdCancel->hide();

    setTabOrder(cmdAdd, cmdRemove);
    setTabOrder(cmdRemove, cmdRemoveAll);
    setTabOrder(cmdRemoveAll, cmdConvert);
    setTabOrder(cmdConvert, cmdCancel);
    setTabOrder(cmdCancel, lvPhoto);

    resize(TwipsToPixels(kClientWidth),
           TwipsToPixels(kClientHeight) + menuBar()->sizeHint().height());
    CentreOnScreen();
    cmdAdd->setFocus();

    Form_Load();
}

frmMain::~frmMain() = default;

void frmMain::Form_Initialize() { platform::InitCommonControls(); }

void frmMain::Form_Load() {
    InitDataFolder();
    LoadSettings();
}

void frmMain::InitDataFolder() { settings::InitDataFolder(strLogFolder); }

void frmMain::setLogPath() { settings::setLogPath(strLogFolder); }

void frmMain::LoadSettings() { settings::LoadSettings(); }

int frmMain::SaveIni(const std::string& KeySection, const std::string& strKey,
                     const std::string& KeyValue) {
    return settings::SaveIni(KeySection, strKey, KeyValue);
}

void frmMain::CentreOnScreen() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (isMinimized()) {
        return;
    }
    // The rule reads the outer size; Qt's size excludes the frame the window manager adds.
    const QSize frameExtra = frameGeometry().size() - geometry().size();
    const QSize outer = event->size() + frameExtra;
    ApplyLayout(PixelsToTwips(outer.width()), PixelsToTwips(outer.height()));
}

void frmMain::ApplyLayout(int outerWidth, int outerHeight) {
    const MainLayout layout = LayOutMainWindow(outerWidth, outerHeight);
    const auto moveTop = [](QWidget* control, int topTwips) {
        control->move(control->x(), TwipsToPixels(topTwips));
    };
    lvPhoto->resize(TwipsToPixels(layout.lvPhotoWidth), TwipsToPixels(layout.lvPhotoHeight));
    moveTop(cmdAdd, layout.cmdAddTop);
    moveTop(cmdRemove, layout.cmdRemoveTop);
    moveTop(cmdRemoveAll, layout.cmdRemoveAllTop);
    moveTop(cmdConvert, layout.cmdConvertTop);
    moveTop(cmdCancel, layout.cmdCancelTop);
    cmdCancel->resize(TwipsToPixels(layout.cmdCancelWidth), cmdCancel->height());
    cmdConvert->resize(TwipsToPixels(layout.cmdConvertWidth), cmdConvert->height());
}

void frmMain::closeEvent(QCloseEvent* event) {
    ScheduleEnd();
    event->accept();
}

void frmMain::ScheduleEnd() { frmDummy::instance().Timer1->start(); }
