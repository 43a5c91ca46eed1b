#include "support/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Where the private folders are made: the TMPDIR the process was started with, kept for the
// children that re-run a test as an ordinary user (they cannot enter the parent's folders).
std::string BaseTemporaryFolder() {
    if (const char* saved = std::getenv("VELMORA_TEST_BASE_TMPDIR")) {
        if (access(saved, W_OK | X_OK) == 0) {
            return saved;
        }
        return "/tmp";
    }
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string base = tmpdir != nullptr && *tmpdir == '/' ? tmpdir : "/tmp";
    setenv("VELMORA_TEST_BASE_TMPDIR", base.c_str(), 1);
    return base;
}

std::string MakePrivateFolder(const std::string& root, const char* name) {
    const std::string path = root + "/" + name;
    if (mkdir(path.c_str(), 0700) != 0) {
        throw std::runtime_error("cannot create " + path);
    }
    return path;
}

} // namespace

PrivateFolders::PrivateFolders() {
    std::string pattern = BaseTemporaryFolder() + "/velmora-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a private folder in " + pattern);
    }
    root_ = pattern;
    setenv("HOME", MakePrivateFolder(root_, "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", MakePrivateFolder(root_, "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", MakePrivateFolder(root_, "runtime").c_str(), 1);
    setenv("TMPDIR", MakePrivateFolder(root_, "tmp").c_str(), 1);
}

PrivateFolders::~PrivateFolders() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void ChooseDisplay() {
    const char* state = std::getenv("VELMORA_DESKTOP_STATE");
    if (state == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return;
    }
    // The fixture writes the display number first, then the processes it started.
    std::ifstream in(state);
    std::string display;
    if (!(in >> display) || display.empty()) {
        throw std::runtime_error(std::string("the desktop fixture did not start: ") + state);
    }
    setenv("DISPLAY", (":" + display).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
}

} // namespace testsupport
