#pragma once

#include "conversion/RunOptions.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QWidget>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

class QListWidget;
namespace conversion {
class frmProgress;
}

namespace testsupport {

// What the progress window shows at one moment.
struct Snapshot {
    std::string source; // lbImage
    std::string status; // lblStatus
    int value = 0;      // ProgressBar1
    std::string button; // cmdCancel's caption
    bool enabled = true;

    bool operator==(const Snapshot&) const = default;
};
void PrintTo(const Snapshot& snapshot, std::ostream* out);

// What a run showed, as RunWatcher saw it.
struct RunRecord {
    // Every change of what the window showed, in order, the state before the run included.
    std::vector<Snapshot> trace;
    // Passes of the event loop while a document was in hand: the run's yields.
    int runYields = 0;
    // Read from the window once the run had ended.
    int viewerOpens = -1;
    int barMaximum = -1;
    std::string outputLabel;
    bool ended = false;
};

// Follows the progress window that opens over `owner` from the event loop, as a user looking
// at it would, and presses "Done" once the run has ended. A posted event that posts itself
// again is handled once per pass of the event loop, so each of the run's yields is seen once.
// Passes while the run waits for a page or a file (frmProgress::Waiting) are no yields of the
// run: they are neither recorded nor counted, and only `onWaitingPass` sees them.
class RunWatcher : public QObject {
public:
    // `onPass` runs at every pass while the window stands, after the pass has been recorded.
    using Step = std::function<void(conversion::frmProgress& window, const Snapshot& now)>;
    explicit RunWatcher(QWidget& owner, Step onPass = {}, Step onWaitingPass = {});

    RunRecord record;

protected:
    void customEvent(QEvent* event) override;

private:
    void Watch(conversion::frmProgress& window);
    void PostNextPass();

    QWidget& owner_;
    Step onPass_;
    Step onWaitingPass_;
    QDeadlineTimer deadline_;
};

// Starts a conversion of `lvPhoto` with `options` over `owner` as the main window does, watches it
// and closes it with "Done" when it has ended.
RunRecord RunConversion(QWidget& owner, QListWidget& lvPhoto, conversion::RunOptions options,
                        RunWatcher::Step onPass = {}, RunWatcher::Step onWaitingPass = {});

} // namespace testsupport
