#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct TestPage {
    // The media box, in points.
    double width = 612;
    double height = 792;
    int rotate = 0;
    // The page's content stream.
    std::string content{};
    // The entries of the page's resource dictionary, such as "/Pattern << /P 9 0 R >>".
    std::string resources{};
};

// The text of a well-formed PDF file with these pages, cross-reference table included.
// `extraObjects` come after the pages; the first is object FirstExtraObject(pages.size()).
std::string MakePdf(const std::vector<TestPage>& pages,
                    const std::vector<std::string>& extraObjects = {});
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
