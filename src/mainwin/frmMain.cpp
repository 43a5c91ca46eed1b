/*
 * Builds the main window in code: a menu bar whose items share the buttons' handlers, a hidden
 * pop-up menu for the file list, and a client area whose controls are placed in twips.
 * Construction runs in a fixed order: common controls are initialised first, then menus and
 * controls are built and the window is sized and centred, and only then are the data folder and
 * settings loaded. Resizes and frame changes both go through LayOutToOuterSize, which feeds the
 * outer size to LayOutMainWindow. Closing accepts the close, deletes the window and starts
 * frmDummy's timer, which ends the event loop.
 */
#include "mainwin/frmMain.h"

#include "conversion/StartConversion.h"
#include "mainwin/FileListCommands.h"
#include "mainwin/MainLayout.h"
#include "mainwin/WebLinks.h"
#include "mainwin/frmAbout.h"
#include "mainwin/frmDummy.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Shell.h"
#include "platform/Twips.h"
#include "platform/WindowFrame.h"
#include "resources/Artwork.h"
#include "resources/Product.h"
#include "settings/DataFolder.h"
#include "settings/SettingsFile.h"
#include "settings/frmSettings.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <exception>

namespace mainwin {

using platform::PixelsToTwips;
using platform::PlaceButton;
using platform::PlaceControl;
using platform::PlaceLabel;
using platform::TwipsToPixels;

namespace {

// These give the design size of the client area only; the constructor adds the menu bar's height
// on top of it.
constexpr int kClientWidth = 12750;
constexpr int kClientHeight = 9270;

// Builds a fresh bold 9.75-point font on each call, one for Convert and one for Cancel.
QFont LargeButtonFont() {
    QFont font("MS Sans Serif");
    font.setPointSizeF(9.75);
    font.setBold(true);
    return font;
}

QMenu* AddMenu(QMenuBar* bar, const char* name, const char* caption) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(name);
    return menu;
}

// The handler can be any member function callable on frmMain, including QWidget::close for Exit;
// it is connected with the window as the receiver, so the connection ends when the window goes.
template <typename Handler>
QAction* AddItem(QMenu* menu, const char* name, const char* caption, frmMain* window,
                 Handler handler) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    QObject::connect(item, &QAction::triggered, window, handler);
    return item;
}

QAction* AddSeparator(QMenu* menu, const char* name) {
    QAction* separator = menu->addSeparator();
    separator->setObjectName(name);
    return separator;
}

} // namespace

frmMain::frmMain() {
    // This runs before any menu or control is created, so the common controls are set up before
    // they are used.
    Form_Initialize();

    setObjectName("frmMain");
    // A closed main window is deleted rather than hidden; the program then ends through frmDummy's
    // timer, not through this window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Quillmoor Velmora Converter");
    setWindowIcon(resources::ApplicationIcon());
    CreateMenus();
    CreateControls();
    resize(TwipsToPixels(kClientWidth),
           TwipsToPixels(kClientHeight) + menuBar()->sizeHint().height());
    platform::CentreOnScreen(this);
    // The frame is only known once the window manager has framed the shown window, and it
    // changes with the window's state: the rule is applied again each time.
    platform::WatchFrame(this, [this] { LayOutToOuterSize(); });
    cmdAdd->setFocus();

    // The settings are loaded last, so that the data folder exists and the settings dialog can
    // receive the options through ApplyOptions.
    Form_Load();
}

frmMain::~frmMain() = default;

void frmMain::CreateControls() {
    auto* client = new QWidget(this);
    client->setObjectName("client");
    setCentralWidget(client);

    lblFiles = PlaceLabel(client, "lblFiles", "PDF File(s)", {120, 120, 2175, 255});
    lvPhoto =
        PlaceControl<platform::FocusMarkedListBox>(client, "lvPhoto", {120, 360, 12495, 7080});
    lvPhoto->setSelectionMode(QAbstractItemView::SingleSelection);
    lvPhoto->setSortingEnabled(false);
    lvPhoto->setContextMenuPolicy(Qt::PreventContextMenu);
    // Key presses arrive at the list itself, but mouse presses arrive at its viewport, so both are
    // filtered.
    lvPhoto->installEventFilter(this);
    lvPhoto->viewport()->installEventFilter(this);
    cmdAdd = PlaceButton(client, "cmdAdd", "Add", {120, 7560, 1200, 495});
    cmdAdd->setToolTip("Add");
    cmdRemove = PlaceButton(client, "cmdRemove", "Remove", {1440, 7560, 1200, 495});
    cmdRemove->setToolTip("Remove");
    cmdRemoveAll = PlaceButton(client, "cmdRemoveAll", "Remove All", {2760, 7560, 1200, 495});
    cmdRemoveAll->setToolTip("Remove");
    cmdConvert = PlaceButton(client, "cmdConvert", "Convert", {120, 8280, 12495, 855});
    cmdConvert->setFont(LargeButtonFont());
    // Cancel shares Convert's rectangle and starts hidden; ApplyLayout moves and stretches both in
    // the same way.
    cmdCancel = PlaceButton(client, "cmdCancel", "Cancel", {120, 8280, 12495, 855});
    cmdCancel->setFont(LargeButtonFont());
    cmdCancel->hide();

    // The tab chain runs Add, Remove, Remove All, Convert, Cancel, and then back to the list.
    setTabOrder(cmdAdd, cmdRemove);
    setTabOrder(cmdRemove, cmdRemoveAll);
    setTabOrder(cmdRemoveAll, cmdConvert);
    setTabOrder(cmdConvert, cmdCancel);
    setTabOrder(cmdCancel, lvPhoto);

    connect(cmdAdd, &QPushButton::clicked, this, &frmMain::cmdAdd_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmMain::cmdRemove_Click);
    connect(cmdRemoveAll, &QPushButton::clicked, this, &frmMain::cmdRemoveAll_Click);
    connect(cmdConvert, &QPushButton::clicked, this, &frmMain::cmdConvert_Click);
}

void frmMain::CreateMenus() {
    QMenuBar* bar = menuBar();
    mnuFile = AddMenu(bar, "mnuFile", "&File");
    // The File menu items call the same handlers as the buttons, so the menu and the buttons
    // cannot drift apart.
    mnuAdd = AddItem(mnuFile, "mnuAdd", "Add PDF File(s)", this, &frmMain::cmdAdd_Click);
    mnuRemove = AddItem(mnuFile, "mnuRemove", "Remove", this, &frmMain::cmdRemove_Click);
    mnuRemoveAll =
        AddItem(mnuFile, "mnuRemoveAll", "Remove All", this, &frmMain::cmdRemoveAll_Click);
    munDash6 = AddSeparator(mnuFile, "munDash6");
    mnuConvert = AddItem(mnuFile, "mnuConvert", "&Convert", this, &frmMain::cmdConvert_Click);
    mnuDash3 = AddSeparator(mnuFile, "mnuDash3");
    // Exit closes the window, so it takes the same path through closeEvent and ScheduleEnd as the
    // window's close box.
    mnuExit = AddItem(mnuFile, "mnuExit", "E&xit", this, &QWidget::close);

    mnuOptions = AddMenu(bar, "mnuOptions", "&Options");
    mnuSettings =
        AddItem(mnuOptions, "mnuSettings", "&Settings...", this, &frmMain::mnuSettings_Click);

    mnuHelp = AddMenu(bar, "mnuHelp", "&Help");
    mnuTutorials = AddItem(mnuHelp, "mnuTutorials", "How to Convert Velmora", this,
                           &frmMain::mnuTutorials_Click);
    mnuDash = AddSeparator(mnuHelp, "mnuDash");
    mnuAbout = AddItem(mnuHelp, "mnuAbout", "&About...", this, &frmMain::mnuAbout_Click);

    // The list's pop-up menu lives on the menu bar, hidden there.
    mnuRight = AddMenu(bar, "mnuRight", "munRight");
    // Hiding the menu's bar entry keeps it off the bar, while popup() can still show it at the
    // cursor.
    mnuRight->menuAction()->setVisible(false);
    mnuRightAdd = AddItem(mnuRight, "mnuRightAdd", "Add PDF File(s)", this, &frmMain::cmdAdd_Click);
    mnuRightRemove = AddItem(mnuRight, "mnuRightRemove", "Remove", this, &frmMain::cmdRemove_Click);
    mnuRightRemoveAll =
        AddItem(mnuRight, "mnuRightRemoveAll", "Remove All", this, &frmMain::cmdRemoveAll_Click);
}

void frmMain::Form_Initialize() {
    platform::InitCommonControls();
}

void frmMain::Form_Load() {
    InitDataFolder();
    LoadSettings();
}

void frmMain::InitDataFolder() {
    settings::InitDataFolder(strLogFolder);
}

void frmMain::LoadSettings() {
    const settings::Options options = settings::LoadSettings();
    settings::frmSettings::instance().ApplyOptions(options);
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LayOutToOuterSize();
}

void frmMain::LayOutToOuterSize() {
    // While the window is minimized the controls are left alone, so they keep the layout of the
    // last normal size.
    if (isMinimized()) {
        return;
    }
    // The rule reads the outer size, frame included; Qt's size is the client area's.
    const QSize outer = platform::OuterGeometry(this).size();
    // For example, an outer height of 9900 twips gives a list height of 6825, Add, Remove and
    // Remove All at top 7305, and Convert and Cancel at top 8025.
    ApplyLayout(PixelsToTwips(outer.width()), PixelsToTwips(outer.height()));
}

void frmMain::ApplyLayout(int outerWidth, int outerHeight) {
    const MainLayout layout = LayOutMainWindow(outerWidth, outerHeight);
    const auto moveTop = [](QWidget* control, int topTwips) {
        // Only the top changes; each control keeps its design x position.
        control->move(control->x(), TwipsToPixels(topTwips));
    };
    lvPhoto->resize(TwipsToPixels(layout.lvPhotoWidth), TwipsToPixels(layout.lvPhotoHeight));
    moveTop(cmdAdd, layout.cmdAddTop);
    moveTop(cmdRemove, layout.cmdRemoveTop);
    moveTop(cmdRemoveAll, layout.cmdRemoveAllTop);
    moveTop(cmdConvert, layout.cmdConvertTop);
    moveTop(cmdCancel, layout.cmdCancelTop);
    // The two large buttons stretch in width only, and keep their design height.
    cmdCancel->resize(TwipsToPixels(layout.cmdCancelWidth), cmdCancel->height());
    cmdConvert->resize(TwipsToPixels(layout.cmdConvertWidth), cmdConvert->height());
}

void frmMain::closeEvent(QCloseEvent* event) {
    // The close is always accepted; the hidden frmDummy window's timer then ends the program about
    // 300 ms later.
    ScheduleEnd();
    event->accept();
}

void frmMain::ScheduleEnd() {
    // The first call creates the hidden frmDummy window, so the timer exists even if nothing has
    // used it before.
    frmDummy::instance().Timer1->start();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lvPhoto && event->type() == QEvent::KeyPress) {
        // The key press is not consumed after Delete is handled, so the list still processes every
        // key itself.
        lvPhoto_KeyDown(static_cast<QKeyEvent*>(event)->key());
    } else if (watched == lvPhoto->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            // The press must not move the selection: the pop-up's Remove acts on the entry
            // selected before the click.
            lvPhoto_MouseDown(mouse->button(), mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::cmdAdd_Click() {
    // The file name is cleared before the dialog opens, so an empty name afterwards means nothing
    // was chosen.
    CommonDialog1.Flags = platform::CommonDialog::kAllowMultiSelect;
    CommonDialog1.Filter = "PDF Files |*.pdf*";
    CommonDialog1.FilterIndex = 1;
    CommonDialog1.MaxFileSize = 20000;
    CommonDialog1.FileName = "";
    CommonDialog1.ShowOpen(this);

    const std::string chosenNames = CommonDialog1.FileName;
    if (chosenNames.empty()) {
        return;
    }
    try {
        // PathsToAdd builds the whole vector before any item is added, so if it throws, for
        // example on a names text longer than 32,767 characters, the list stays as it was.
        for (const std::string& path : FileListCommands::PathsToAdd(chosenNames)) {
            lvPhoto->addItem(QString::fromStdString(path));
        }
    } catch (const std::exception&) {
        // A chosen-names text that cannot be read adds nothing.
    }
}

void frmMain::cmdRemove_Click() {
    const int removed = lvPhoto->currentRow();
    // The checks run in order, so item() is never called with -1; a current row that is no longer
    // selected also removes nothing.
    if (lvPhoto->count() == 0 || removed < 0 || !lvPhoto->item(removed)->isSelected()) {
        return;
    }
    // takeItem hands the item over to the caller, so it must be deleted here.
    delete lvPhoto->takeItem(removed);
    // For example, removing row 3 with 4 entries left selects row 2, removing row 0 selects the
    // new row 0, and removing the last entry leaves nothing selected.
    if (const std::optional<int> next =
            FileListCommands::SelectionAfterRemove(removed, lvPhoto->count())) {
        lvPhoto->setCurrentRow(*next);
    }
}

void frmMain::cmdRemoveAll_Click() {
    lvPhoto->clear();
}

void frmMain::cmdConvert_Click() {
    // An empty list never starts a conversion; the user is told to add files instead.
    if (lvPhoto->count() == 0) {
        platform::MsgBox(this, "Please add PDF File(s) before you proceed!", platform::kOkOnly,
                         resources::kMessageTitle);
        return;
    }
    StartConversion();
}

void frmMain::lvPhoto_KeyDown(int keyCode) {
    if (keyCode == Qt::Key_Delete) {
        // The Delete key acts exactly like the Remove button, including its check that the current
        // entry is selected.
        cmdRemove_Click();
    }
}

void frmMain::lvPhoto_MouseDown(Qt::MouseButton button, QPoint globalPosition) {
    if (button == Qt::RightButton) {
        // popup() returns at once; the chosen item then calls the same handler as the matching
        // button.
        mnuRight->popup(globalPosition);
    }
}

void frmMain::StartConversion() {
    // The run reads the dialog's controls, the live copy of the options, whenever it needs them;
    // a dialog closed with its close box comes back with its design values.
    conversion::StartConversion(this, *lvPhoto,
                                [] { return settings::frmSettings::instance().CurrentOptions(); });
}

void frmMain::mnuSettings_Click() {
    // ShowModal blocks until the settings dialog closes.
    settings::frmSettings::ShowModal(this);
}

void frmMain::mnuTutorials_Click() {
    platform::ShellExecute(this, "open", WebLinks::Address(WebLinks::kTutorialPage));
}

void frmMain::mnuAbout_Click() {
    // The About box lives on the stack; exec() blocks until it closes, and the box is destroyed
    // when this handler returns.
    frmAbout about(this);
    about.exec();
}

} // namespace mainwin
