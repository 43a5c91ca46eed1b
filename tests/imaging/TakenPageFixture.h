#pragma once

#include "imaging/GdViewer.h"
#include "imaging/Imaging.h"
#include "imaging/TestPdf.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace testsupport {

// A viewer on a US Letter page with a red square, whose 110 dpi image is taken into an imaging
// control, in a folder of the test's own.
class TakenPageFixture : public testing::Test {
protected:
    void SetUp() override {
        const std::string pdf = folder.file("page.pdf");
        WriteFile(pdf, MakePdf({{.content = kRedSquare}}));
        viewer.OpenFile(pdf);
        ASSERT_EQ(viewer.Status(), 0);
        Imaging1.TakeImage(viewer.ImageHandle());
    }

    TempFolder folder;
    imaging::GdViewer viewer;
    imaging::Imaging Imaging1;
};

} // namespace testsupport
