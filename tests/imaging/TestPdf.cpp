#include "TestPdf.h"

#include <cstdio>
#include <sstream>

namespace testsupport {

namespace {

std::string Number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string Stream(const std::string& dictionary, const std::string& content) {
    return "<< " + dictionary + " /Length " + std::to_string(content.size()) + " >>\nstream\n" +
           content + "\nendstream";
}

std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

} // namespace

int FirstExtraObject(std::size_t pageCount) {
    return static_cast<int>(3 + 2 * pageCount);
}

std::string MakePdf(const std::vector<TestPage>& pages,
                    const std::vector<std::string>& extraObjects) {
    // Objects: 1 the catalogue, 2 the page tree, then for every page its page object and its
    // content stream.
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        kids += std::to_string(3 + 2 * i) + " 0 R ";
    }
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " +
                      std::to_string(pages.size()) + " >>");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const TestPage& page = pages[i];
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(page.width) +
                          " " + Number(page.height) + "] /Rotate " + std::to_string(page.rotate) +
                          " /Resources << " + page.resources + " >> /Contents " +
                          std::to_string(4 + 2 * i) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(page.content.size()) + " >>\nstream\n" +
                          page.content + "\nendstream");
    }
    objects.insert(objects.end(), extraObjects.begin(), extraObjects.end());
    return MakePdfFromObjects(objects);
}

std::string MakePdfFromObjects(const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

SlowDrawing TinyStepTiling(int firstObject) {
    const std::string tile = "0 0 1 rg 0 0 1 1 re f";
    return {"TinyStepTiling",
            {Stream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1 1] "
                    "/XStep 0.0001 /YStep 0.0001 /Resources << >>",
                    tile)},
            "/Pattern << /P " + std::to_string(firstObject) + " 0 R >>",
            "/Pattern cs /P scn 0 0 612 792 re f"};
}

SlowDrawing NestedForms(int firstObject) {
    constexpr int kLevels = 4;
    SlowDrawing drawing{"NestedForms", {}, "", "/F Do"};
    for (int level = 0; level < kLevels; ++level) {
        const std::string box = "/Type /XObject /Subtype /Form /BBox [0 0 612 792]";
        if (level + 1 < kLevels) {
            drawing.objects.push_back(Stream(box + " /Resources << /XObject << /F " +
                                                 std::to_string(firstObject + level + 1) +
                                                 " 0 R >> >>",
                                             Repeated("/F Do\n", 1000)));
        } else {
            drawing.objects.push_back(Stream(box, "0 0 1 rg 0 0 612 792 re f"));
        }
    }
    drawing.resources = "/XObject << /F " + std::to_string(firstObject) + " 0 R >>";
    return drawing;
}

} // namespace testsupport
