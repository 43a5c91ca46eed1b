#pragma once

namespace imaging {

// How many threads of this process can run at once: the processors it may run on (a process
// held to some of the machine's processors counts only those), at least 1.
unsigned ProcessorCount();

} // namespace imaging
