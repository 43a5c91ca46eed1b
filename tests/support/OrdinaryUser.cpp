/*
 * Lets a test run as uid and gid 65534. A root test process forks and re-executes itself, filtered
 * to the current test and with a marker variable set. The child sees the marker at startup and
 * drops root before anything else. The parent waits and turns an abnormal or nonzero exit into a
 * failure of its own test.
 */
#include "support/OrdinaryUser.h"

#include <cstdio>
#include <cstdlib>
#include <grp.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr const char* kAskVariable = "VELMORA_TEST_AS_ORDINARY_USER";

std::string CurrentTestFilter() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    return std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
}

} // namespace

void DropToOrdinaryUserIfAsked() {
    // Does nothing unless the marker is set and the process is root.
    if (std::getenv(kAskVariable) == nullptr || geteuid() != 0) {
        return;
    }
    // Supplementary groups and the gid go first, since after setuid the process may no longer
    // change them.
    if (setgroups(0, nullptr) != 0 || setgid(kOrdinaryUserId) != 0 ||
        setuid(kOrdinaryUserId) != 0) {
        std::perror("cannot give up root");
        // Exits at once rather than run the test with root still held.
        std::_Exit(3);
    }
    // A change of user makes the process undumpable, which stops LeakSanitizer from inspecting
    // its own threads at exit.
    prctl(PR_SET_DUMPABLE, 1);
}

bool IsOrdinaryUserChild() {
    return std::getenv(kAskVariable) != nullptr;
}

bool RerunAsOrdinaryUser() {
    if (geteuid() != 0) {
        return false;
    }
    // Flushes so the parent's buffered output appears before the child's.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        setenv(kAskVariable, "1", 1);
        const std::string filter = CurrentTestFilter();
        // Re-executes the same binary with a filter naming only the current test.
        execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), static_cast<char*>(nullptr));
        std::perror("cannot start the test again");
        std::_Exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "cannot start a child process to run the test as an ordinary user";
        // Still true, so the caller returns instead of running the test as root.
        return true;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the test failed when run as uid " << kOrdinaryUserId
                      << " (see the child's output above), status " << status;
    }
    return true;
}

} // namespace testsupport
