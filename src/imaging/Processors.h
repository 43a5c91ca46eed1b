#pragma once

namespace imaging {

// How many threads of this process can run at once: the processors it may run on (a process
// held to some of the machine's processors counts only those), at least 1.
unsigned ProcessorCount();

// How the processors are shared between drawing pages and writing their JPEG files. Encoding a
// page takes about a fifth of the time drawing it does: three drawing threads for every four
// processors leave room for the writers, and more would only hold more documents and page
// images. Writers wait for each file to reach the disk, using no processor meanwhile: one more
// than half as many as processors keeps one encoding while another waits, where with a single
// writer on two processors the whole run stopped at every wait. Both have a ceiling, whatever the
// processors.
unsigned PageDrawingThreads();
unsigned JpegWritingThreads();

} // namespace imaging
