#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct TestPage {
    // The media box, in points.
    double width = 612;
    double height = 792;
    int rotate = 0;
    // The page's content stream.
    std::string content{};
    // The page's resource dictionary, if any, such as "<< /Pattern << /P 9 0 R >> >>".
    std::string resources{};
};

// The text of a well-formed PDF file with these pages, cross-reference table included. The
// `objects` follow the pages' own; the first is object FirstExtraObject(pages.size()).
std::string MakePdf(const std::vector<TestPage>& pages,
                    const std::vector<std::string>& objects = {});
int FirstExtraObject(std::size_t pageCount);

// A PDF file of these objects, numbered from 1, with object 1 as its catalogue.
std::string MakePdfFromObjects(const std::vector<std::string>& objects);

// Pages that take MuPDF very long to draw, as objects for MakePdf: the page fills itself with
// what the object at `firstObject` draws.
struct SlowDrawing {
    const char* name;
    std::vector<std::string> objects;
    std::string resources;
    std::string content;
};
// A tiling pattern whose step is a ten-thousandth of a point; MuPDF repeats its tile without
// looking whether it was asked to stop.
SlowDrawing TinyStepTiling(int firstObject);
// A form that draws a form a thousand times, which draws another a thousand times, and so on.
SlowDrawing NestedForms(int firstObject);

// A red square of 200 points whose lower left corner is 100 points from the page's lower left.
inline const std::string kRedSquare = "1 0 0 rg 100 100 200 200 re f";

} // namespace testsupport

namespace testsupport {

// The pages of MakeRichPdf and MakeEncryptedPdf may use these resources in their content:
//   /Grey    a grey image of 2 x 1 samples, kDarkGrey on the left and kLightGrey on the right;
//   /Colour  an RGB image of 2 x 2 samples, red and green above, blue and white below;
//   /Square  a TrueType font embedded in the file, whose "A" is a filled square of 0.8 em
//            standing on the baseline, 1 em apart; it has no other glyphs.
inline constexpr int kDarkGrey = 64;
inline constexpr int kLightGrey = 192;

// Content that draws the image `name` into the rectangle whose lower left corner is (x, y).
std::string DrawImage(const std::string& name, double x, double y, double width, double height);
// Content that writes `text` in the /Square font at `size` points, starting at (x, y).
std::string DrawText(const std::string& text, double size, double x, double y);

// The text of a well-formed PDF file with these pages, which may use the resources above. The
// catalogue comes last, as many writers put it, so a file cut short has none.
std::string MakeRichPdf(const std::vector<TestPage>& pages);

// MakeRichPdf's document encrypted by the standard security handler (RC4, 40 bits) with the
// owner password "owner" and the open password `openPassword`; an empty one opens the document
// without asking.
std::string MakeEncryptedPdf(const std::vector<TestPage>& pages, const std::string& openPassword);

// `pdf` with its cross-reference table and its page tree broken, as in a damaged file.
std::string BreakXrefAndPageTree(std::string pdf);

// Four pages like those of real documents, for MakeRichPdf: an A4 page with text and the colour
// image, a US Letter page turned a quarter with the grey image, a 5 x 8 inch page with text,
// and an A4 page turned three quarters with both images.
std::vector<TestPage> MixedPages();

// The sizes in pixels of MixedPages at 110 dpi, with their turns.
inline const std::vector<std::pair<int, int>> kMixedPageSizes = {
    {910, 1287}, {1210, 935}, {550, 880}, {1287, 910}};

} // namespace testsupport
