#pragma once

#include "imaging/WhileWaiting.h"

#include <cstdint>
#include <memory>
#include <string>

namespace imaging {

// The PDF viewer: opens a document, tells its page count, renders the current page at
// `pdfdpirendering` dots per inch onto the background colour and hands out a handle to it.
// The page count is that of the pages reachable in the document's page tree, whatever count the
// tree claims. It keeps the last document it parsed while the file stays unchanged (same path, size
// and modification time), so opening that file again costs next to nothing. Pages are rendered on
// worker threads, one for each processor; asked for a page, the viewer has the pages after it
// rendered too, so that stepping through a document finds each page ready.
class GdViewer {
public:
    GdViewer();
    ~GdViewer();
    GdViewer(const GdViewer&) = delete;
    GdViewer& operator=(const GdViewer&) = delete;

    // Design settings. The viewer is never shown, so only the resolution and the background
    // colour (0x00BBGGRR) change what it renders.
    int pdfdpirendering = 110;
    bool silentmode = true;
    bool enablemenu = false;
    int borderstyle = 0;
    int backcolor = 16777215;

    // Opens the PDF document at `path`, replacing any, with page 1 current. A document that
    // cannot be opened (missing, empty, damaged, encrypted, not a PDF, a folder) raises
    // nothing: Status() becomes non-zero and PageCount() 0.
    void OpenFile(const std::string& path);
    std::int32_t PageCount() const;
    // Makes page `page` (from 1) current. Throws ImagingError with no document open or for a
    // page the document does not have.
    void ShowPage(std::int32_t page);
    // A handle to the current page's image, for Imaging::TakeImage, valid until another page
    // is shown, another document is opened or Clear() is called. A page too large to be held
    // whole is drawn band by band only when it is saved. Throws ImagingError when no page can
    // be rendered, among others for a page whose image would be wider or taller than a JPEG
    // file can be, or whose drawing passed the page time limit (PageTimeLimit.h).
    std::int32_t ImageHandle();
    // 0 when the last operation succeeded.
    std::int32_t Status() const;
    // The two closing calls, always made in this order: the first closes the document, the
    // second releases the image of the page that was shown.
    void CloseDocument();
    void Clear();

    // Called while ImageHandle waits for a page being rendered.
    void SetWhileWaiting(WhileWaiting whileWaiting);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace imaging
