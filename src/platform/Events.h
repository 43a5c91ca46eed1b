#pragma once

namespace platform {

// Lets the event loop handle every pending event once, then returns.
void DoEvents();

// Nothing to set up here: the widgets need no registration before first use.
inline void InitCommonControls() {
}

} // namespace platform
