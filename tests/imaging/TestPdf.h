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
    // The page's resource dictionary, if any.
    std::string resources{};
};

// The text of a well-formed PDF file with these pages, cross-reference table included. The
// `objects` follow the pages' own, numbered from 3 + 2 x the number of pages.
std::string MakePdf(const std::vector<TestPage>& pages,
                    const std::vector<std::string>& objects = {});

// A red square of 200 points whose lower left corner is 100 points from the page's lower left.
inline const std::string kRedSquare = "1 0 0 rg 100 100 200 200 re f";

} // namespace testsupport
