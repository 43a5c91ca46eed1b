/*
 * Drives a conversion from a test by polling its progress window from the Qt event loop. The
 * constructor posts a private event; each time it arrives, customEvent finds the frmProgress under
 * the owner, has Watch record it, and posts the next. Watch keeps a trace of changed snapshots and
 * calls the test's step. When Done shows enabled, Watch stores the final figures and clicks it; a
 * run past the deadline fails the test and closes the window.
 */
#include "conversion/RunWatcher.h"

#include "conversion/StartConversion.h"
#include "conversion/frmProgress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using conversion::frmProgress;

namespace testsupport {

namespace {

// registerEventType hands out a type number no other code uses, so customEvent can tell its own
// passes apart.
const QEvent::Type kPass = static_cast<QEvent::Type>(QEvent::registerEventType());

// A run that has not ended by then is stuck; the window is closed so that the test can fail.
constexpr int kRunDeadlineMs = 120'000;

Snapshot Take(const frmProgress& window) {
    return {window.lbImage->text().toStdString(), window.lblStatus->text().toStdString(),
            window.ProgressBar1->value(), window.cmdCancel->text().toStdString(),
            window.cmdCancel->isEnabled()};
}

} // namespace

void PrintTo(const Snapshot& s, std::ostream* out) {
    *out << "{\"" << s.source << "\", \"" << s.status << "\", " << s.value << ", \"" << s.button
         << "\", " << (s.enabled ? "enabled" : "disabled") << "}";
}

RunWatcher::RunWatcher(QWidget& owner, Step onPass, Step onWaitingPass)
    : owner_(owner), onPass_(std::move(onPass)), onWaitingPass_(std::move(onWaitingPass)),
      deadline_(kRunDeadlineMs) {
    PostNextPass();
}

void RunWatcher::PostNextPass() {
    QCoreApplication::postEvent(this, new QEvent(kPass));
}

void RunWatcher::customEvent(QEvent* event) {
    // Once the run has ended, no new pass is posted, so polling stops.
    if (event->type() != kPass || record.ended) {
        return;
    }
    if (auto* window = owner_.findChild<frmProgress*>()) {
        Watch(*window);
    }
    PostNextPass();
}

void RunWatcher::Watch(frmProgress& window) {
    const Snapshot now = Take(window);
    if (window.Waiting()) {
        if (onWaitingPass_) {
            onWaitingPass_(window, now);
        }
        return;
    }
    // Only changes are appended, so the trace never holds the same state twice in a row.
    if (record.trace.empty() || record.trace.back() != now) {
        record.trace.push_back(now);
    }
    if (now.button == "Cancel" && now.source != "Source PDF:") {
        ++record.runYields;
    }
    if (onPass_) {
        onPass_(window, now);
    }
    if (now.button == "Done" && now.enabled) {
        record.viewerOpens = window.ViewerOpenCount();
        record.barMaximum = window.ProgressBar1->maximum();
        record.outputLabel = window.lblOutput->text().toStdString();
        record.ended = true;
        QTest::mouseClick(window.cmdCancel, Qt::LeftButton);
    } else if (deadline_.hasExpired()) {
        ADD_FAILURE() << "the run did not end";
        record.ended = true;
        window.accept();
    }
}

RunRecord RunConversion(QWidget& owner, QListWidget& lvPhoto, conversion::RunOptions options,
                        RunWatcher::Step onPass, RunWatcher::Step onWaitingPass) {
    RunWatcher watcher(owner, std::move(onPass), std::move(onWaitingPass));
    // The watcher is built first, so its first pass is already queued when the run starts turning
    // the event loop.
    conversion::StartConversion(&owner, lvPhoto, std::move(options));
    return watcher.record;
}

} // namespace testsupport
