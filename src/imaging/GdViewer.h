#pragma once

#include <memory>
#include <string>

namespace imaging {

// The PDF viewer: opens a document, tells its page count, renders the current page at
// `pdfdpirendering` dots per inch onto the background colour and hands out a handle to it.
class GdViewer {
public:
    GdViewer();
    ~GdViewer();
    GdViewer(const GdViewer&) = delete;
    GdViewer& operator=(const GdViewer&) = delete;

    // Design settings.
    int pdfdpirendering = 110;
    bool silentmode = true;
    bool enablemenu = false;
    int borderstyle = 0;
    int backcolor = 16777215;

    // Opens the document at `path`, replacing any, with page 1 current. A document that cannot
    // be opened raises nothing: Status() becomes non-zero and PageCount() 0.
    void OpenFile(const std::string& path);
    int PageCount() const;
    // Makes page `page` (from 1) current.
    void ShowPage(int page);
    // A handle to the current page's image, for Imaging::TakeImage. Throws ImagingError when
    // no page can be rendered.
    int ImageHandle();
    // 0 when the last operation succeeded.
    int Status() const;
    // The two closing calls, always made in this order.
    void CloseDocument();
    void Clear();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace imaging
