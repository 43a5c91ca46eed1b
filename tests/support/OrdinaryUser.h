#pragma once

namespace testsupport {

// The uid and gid that tests of refused access run as: "nobody".
inline constexpr unsigned kOrdinaryUserId = 65534;

// Called first thing in the test main: in a child started by RerunAsOrdinaryUser, gives up root
// for good before anything else runs.
void DropToOrdinaryUserIfAsked();

// True in such a child: it must run exactly the one test it was started for.
bool IsOrdinaryUserChild();

// In a root process, runs the current test again in a child process that gives up root first,
// reports a failure of the child as a failure of this test and returns true, so the caller
// returns at once. Anywhere else returns false and the test goes on in place.
bool RerunAsOrdinaryUser();

} // namespace testsupport

// Put first in a test whose point is a refused access: root is refused nothing, so such a test
// would pass whatever the code under test does.
#define RUN_AS_ORDINARY_USER()                                                                     \
    do {                                                                                           \
        if (::testsupport::RerunAsOrdinaryUser()) {                                                \
            return;                                                                                \
        }                                                                                          \
    } while (false)
