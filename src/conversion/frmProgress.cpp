#include "conversion/frmProgress.h"

#include "conversion/OutputNaming.h"
#include "imaging/ImagingError.h"
#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/FileSystem.h"
#include "platform/Shell.h"
#include "platform/Twips.h"
#include "platform/WindowFrame.h"
#include "resources/Artwork.h"
#include "text/Module4.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

namespace conversion {

using platform::PlaceControl;
using platform::PlaceLabel;

namespace {

constexpr const char* kCancel = "Cancel";
constexpr const char* kDone = "Done";
constexpr const char* kOpeningFailed = "Status: Opening PDF failed...";

} // namespace

frmProgress::frmProgress(QWidget* owner, QListWidget& lvPhoto, RunOptions options)
    : QDialog(owner), lvPhoto_(lvPhoto), options_(std::move(options)) {
    setObjectName("frmProgress");
    setWindowTitle("Processing...");
    setWindowIcon(resources::ApplicationIcon());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(platform::TwipsToPixels(7500), platform::TwipsToPixels(3015));

    lbImage = PlaceLabel(this, "lbImage", "Source PDF:", {240, 240, 6975, 375});
    lblOutput = PlaceLabel(this, "lblOutput", "Output Folder:", {240, 720, 6975, 375});
    lblStatus = PlaceLabel(this, "lblStatus", "Status: ", {240, 1200, 6975, 375});

    ProgressBar1 = PlaceControl<QProgressBar>(this, "ProgressBar1", {240, 1680, 7040, 375});
    ProgressBar1->setMinimum(0);
    ProgressBar1->setTextVisible(false);

    cmdCancel = PlaceControl<QPushButton>(this, "cmdCancel", {6070, 2280, 1200, 495});
    cmdCancel->setText(kCancel);
    cmdCancel->setToolTip("Cancel");
    cmdCancel->setFocus();
    connect(cmdCancel, &QPushButton::clicked, this, &frmProgress::cmdCancel_Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &frmProgress::Timer1_Timer);

    // The run waits for pages rendered and files written on other threads; the window answers
    // meanwhile, so that it paints and a Cancel press is taken at once.
    const auto answer = [this] { AnswerWhileWaiting(); };
    GdViewer1.SetWhileWaiting(answer);
    Imaging1.SetWhileWaiting(answer);

    CentreOnOwner(owner);
    Form_Load();
}

frmProgress::~frmProgress() = default;

void frmProgress::Form_Load() {
    ProgressBar1->setValue(0);
}

void frmProgress::CentreOnOwner(QWidget* owner) {
    platform::CentreOverOwner(this, owner);
}

void frmProgress::reject() {
    // Nothing: the window closes through its button once the run has ended.
}

void frmProgress::Timer1_Timer() {
    Timer1->stop();
    if (!EnsureOutputFolder()) {
        // Saving into a folder that is not there would write nothing; say so instead of
        // reporting a completed run.
        lblOutput->setText(QString::fromStdString("Output Folder: " + OutputFolder()));
        ShowStatus("Status: Output folder could not be created.");
        cmdCancel->setText(kDone);
        cmdCancel->setEnabled(true);
        return;
    }
    PhotoProcessingNow();
}

bool frmProgress::EnsureOutputFolder() {
    const std::string folder = OutputFolder();
    if (!platform::PathExists(folder)) {
        platform::CreateDirectory(folder);
    }
    std::error_code error;
    return std::filesystem::is_directory(folder, error);
}

void frmProgress::PhotoProcessingNow() {
    cmdCancel->setEnabled(true);
    cmdCancel->setText(kCancel);
    // Documents and pages are counted with 32 bits: 16-bit counters would stop at 32,767 and
    // lose what follows.
    const std::int32_t documentCount = lvPhoto_.count();
    ProgressBar1->setMaximum(documentCount);
    for (std::int32_t i = 0; i < documentCount; ++i) {
        ConvertDocument(i);
        // Before the yield that ends the document, so that a press while its files are written
        // still counts for this document.
        Imaging1.WaitUntilWritten();
        // Read once per document, after its last page: a document once begun is finished.
        if (blnCancel) {
            break;
        }
        ProgressBar1->setValue(i);
        platform::DoEvents();
    }
    EndRun();
}

void frmProgress::ConvertDocument(std::int32_t index) {
    blnMultiPage = false;
    lngPageNo = 0;
    const std::string strPath = lvPhoto_.item(index)->text().toStdString();
    lvPhoto_.setCurrentRow(index);
    lbImage->setText(QString::fromStdString("Source: " + text::Module4::GetFileNamePart(strPath)));
    lblOutput->setText(QString::fromStdString("Output Folder: " + OutputFolder()));
    ShowStatus("Status: Reading PDF...");
    CloseDocuments();
    platform::DoEvents();

    const std::optional<std::int32_t> pageCount = ProbePageCount(strPath);
    CloseViewer();
    if (!pageCount) {
        ShowStatus(kOpeningFailed);
        return;
    }
    blnMultiPage = *pageCount >= 2;
    if (blnMultiPage) {
        SavePages(strPath, *pageCount);
    } else {
        SaveSinglePage(strPath);
    }
}

void frmProgress::SaveSinglePage(const std::string& strPath) {
    if (!OpenPDFDocument(strPath)) {
        ShowStatus(kOpeningFailed);
        return;
    }
    ShowStatus("Status: Saving to JPG...");
    SaveJPG(strPath);
}

void frmProgress::SavePages(const std::string& strPath, std::int32_t pageCount) {
    for (std::int32_t j = 1; j <= pageCount; ++j) {
        platform::DoEvents();
        // Each page opens the whole document afresh, with a retry of its own.
        if (!OpenPDFDocument(strPath) || !TakePage(j)) {
            ShowStatus(kOpeningFailed);
            continue;
        }
        lngPageNo = j;
        ShowStatus("Status: Saving to JPG...");
        SaveJPG(strPath);
    }
}

void frmProgress::EndRun() {
    CloseDocuments();
    cmdCancel->setText(kDone);
    // A page that could not be saved is never reported as completed.
    const std::int32_t unsaved = UnsavedPages();
    const std::string unsavedText = std::to_string(unsaved) + " page(s) could not be saved.";
    if (blnCancel) {
        cmdCancel->setEnabled(true);
        ShowStatus(unsaved == 0 ? "Status: Cancelled." : "Status: Cancelled. " + unsavedText);
    } else {
        ShowStatus(unsaved == 0 ? "Status: Completed." : "Status: " + unsavedText);
        // Nothing to look at in the folder when every page saved was lost.
        if (unsaved == 0 || unsaved < savesMade_) {
            OpenOutputFolder();
        }
    }
    ProgressBar1->setValue(ProgressBar1->maximum());
}

std::int32_t frmProgress::UnsavedPages() const {
    return savesFailedAtOnce_ + Imaging1.FailedWrites();
}

std::optional<std::int32_t> frmProgress::ProbePageCount(const std::string& strPath) {
    try {
        OpenInViewer(strPath);
        return GdViewer1.PageCount();
    } catch (const imaging::ImagingError&) {
        return std::nullopt;
    }
}

bool frmProgress::OpenPDFDocument(const std::string& strPath) {
    bool retried = false;
    // Runs one step of the open; an error is retried once per call, from the failed step.
    const auto attempt = [&retried](const auto& step) {
        for (;;) {
            try {
                step();
                return true;
            } catch (const imaging::ImagingError&) {
                if (retried) {
                    return false;
                }
                retried = true;
            }
        }
    };

    bool opened = false;
    const bool stepsRan = attempt([&] { OpenInViewer(strPath); }) && attempt([&] {
                              const int imagingStatus = Imaging1.Status();
                              const int viewerStatus = GdViewer1.Status();
                              opened = imagingStatus == 0 || viewerStatus == 0;
                          });
    return stepsRan && opened && attempt([&] { Imaging1.TakeImage(GdViewer1.ImageHandle()); });
}

bool frmProgress::TakePage(std::int32_t page) {
    try {
        GdViewer1.ShowPage(page);
        Imaging1.TakeImage(GdViewer1.ImageHandle());
        return true;
    } catch (const imaging::ImagingError&) {
        // Saving now would write page 1, still held by Imaging1, under this page's name.
        return false;
    }
}

void frmProgress::SaveJPG(const std::string& strPath) {
    ++savesMade_;
    if (!conversion::SaveJPG(Imaging1, CurrentOptions(), strPath, lngPageNo)) {
        ++savesFailedAtOnce_;
    }
}

void frmProgress::AnswerWhileWaiting() {
    waiting_ = true;
    platform::DoEvents();
    waiting_ = false;
}

settings::Options frmProgress::CurrentOptions() const {
    return options_();
}

std::string frmProgress::OutputFolder() const {
    return GetOutputFolder(CurrentOptions());
}

void frmProgress::OpenInViewer(const std::string& strPath) {
    ++viewerOpenCount_;
    GdViewer1.OpenFile(strPath);
}

void frmProgress::CloseViewer() {
    // A document that will not close is replaced by the next open; nothing to report.
    try {
        GdViewer1.CloseDocument();
        GdViewer1.Clear();
    } catch (const imaging::ImagingError&) {
    }
}

void frmProgress::CloseDocuments() {
    try {
        Imaging1.ReleaseImage();
    } catch (const imaging::ImagingError&) {
    }
    CloseViewer();
}

void frmProgress::OpenOutputFolder() {
    platform::ShellExecute(this, "open", OutputFolder());
}

void frmProgress::cmdCancel_Click() {
    if (cmdCancel->text() == kCancel) {
        blnCancel = true;
        cmdCancel->setEnabled(false);
        ShowStatus("Conversion cancelled!");
    } else if (cmdCancel->text() == kDone) {
        CloseDocuments();
        accept();
    }
}

void frmProgress::ShowStatus(const std::string& text) {
    lblStatus->setText(QString::fromStdString(text));
}

} // namespace conversion
