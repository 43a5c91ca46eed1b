#pragma once

#include <string>

namespace testsupport {

// Gives the test process folders of its own for HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR and
// TMPDIR, so that nothing a test does lands in the developer's own folders; removes them with
// everything in them when it goes.
class PrivateFolders {
public:
    PrivateFolders();
    ~PrivateFolders();
    PrivateFolders(const PrivateFolders&) = delete;
    PrivateFolders& operator=(const PrivateFolders&) = delete;

private:
    std::string root_;
};

// Picks the Qt platform: the X display of the desktop fixture when CTest runs the test in the
// `desktop` label, Qt's offscreen platform otherwise.
void ChooseDisplay();

} // namespace testsupport
