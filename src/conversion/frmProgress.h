#pragma once

#include "conversion/RunOptions.h"
#include "imaging/GdViewer.h"
#include "imaging/Imaging.h"

#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

namespace conversion {

// The progress window of one conversion run. It converts every page of every PDF listed in
// the owner's `lvPhoto` into a JPEG file of the output folder, shows how far it has got, and
// closes only through its own button once the run has ended.
class frmProgress : public QDialog {
    Q_OBJECT

public:
    // Creates the window centred on `owner`. The run reads the list and moves its selection,
    // so `lvPhoto` must outlive the window; it asks `options` for the options each time it needs
    // them.
    frmProgress(QWidget* owner, QListWidget& lvPhoto, RunOptions options);
    ~frmProgress() override;

    // The run: every listed document in order, page by page, then the end-of-run state.
    void PhotoProcessingNow();

    // How often the run has opened a document in GdViewer1 (the page-count probes included).
    int ViewerOpenCount() const { return viewerOpenCount_; }
    // True while the run waits for a page being rendered or for its files being written, and
    // lets the window answer meanwhile: events handled then come between the run's own yields.
    bool Waiting() const { return waiting_; }

    QLabel* lbImage;
    QLabel* lblOutput;
    QLabel* lblStatus;
    QProgressBar* ProgressBar1;
    QPushButton* cmdCancel;
    // Armed by the caller that shows the window; fires once and starts the run.
    QTimer* Timer1;

public slots:
    // Escape and the window manager's close both land here; only "Done" closes the window.
    void reject() override;

private:
    void Form_Load();
    void CentreOnOwner(QWidget* owner);
    void Timer1_Timer();
    void cmdCancel_Click();

    bool EnsureOutputFolder();
    void ConvertDocument(std::int32_t index);
    void SaveSinglePage(const std::string& strPath);
    void SavePages(const std::string& strPath, std::int32_t pageCount);
    void EndRun();
    std::optional<std::int32_t> ProbePageCount(const std::string& strPath);
    bool OpenPDFDocument(const std::string& strPath);
    bool TakePage(std::int32_t page);
    void SaveJPG(const std::string& strPath);
    void AnswerWhileWaiting();
    std::int32_t UnsavedPages() const;
    settings::Options CurrentOptions() const;
    std::string OutputFolder() const;
    void OpenInViewer(const std::string& strPath);
    void CloseViewer();
    void CloseDocuments();
    void OpenOutputFolder();
    void ShowStatus(const std::string& text);

    QListWidget& lvPhoto_;
    const RunOptions options_;
    imaging::GdViewer GdViewer1;
    // The run waits for a document's files before the yield that ends the document, so every
    // file is complete when the run shows how it ended.
    imaging::Imaging Imaging1{imaging::JpegWriting::InBackground};

    bool blnCancel = false;
    bool blnMultiPage = false;
    std::int32_t lngPageNo = 0;
    int viewerOpenCount_ = 0;
    bool waiting_ = false;
    // Pages handed to SaveJPG, and those of them that failed there at once.
    std::int32_t savesMade_ = 0;
    std::int32_t savesFailedAtOnce_ = 0;
};

} // namespace conversion
