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

} // namespace

std::string MakePdf(const std::vector<TestPage>& pages, const std::vector<std::string>& objects) {
    // Objects: 1 the catalogue, 2 the page tree, then for every page its page object and its
    // content stream.
    std::vector<std::string> all;
    all.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        kids += std::to_string(3 + 2 * i) + " 0 R ";
    }
    all.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                  " >>");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const TestPage& page = pages[i];
        const std::string resources = page.resources.empty() ? "" : " /Resources " + page.resources;
        all.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(page.width) + " " +
                      Number(page.height) + "] /Rotate " + std::to_string(page.rotate) + resources +
                      " /Contents " + std::to_string(4 + 2 * i) + " 0 R >>");
        all.push_back("<< /Length " + std::to_string(page.content.size()) + " >>\nstream\n" +
                      page.content + "\nendstream");
    }

    all.insert(all.end(), objects.begin(), objects.end());

    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < all.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + all[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(all.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(all.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace testsupport
