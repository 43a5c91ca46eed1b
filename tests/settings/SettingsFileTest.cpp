#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsFile, QualityTextOutsideOneToHundredLoadsAsDesignValue) {
    const std::pair<const char*, int> cases[] = {
        {"75", 75},
        {"1", 1},
        {"100", 100},
        {" 42 ", 42},
        {"+9", 9},
        {"0", 75},
        {"101", 75},
        {"-5", 75},
        {"", 75},
        {"abc", 75},
        {"7.5", 75},
        {"50x", 75},
        {"99999999999999999999", 75},
    };
    for (const auto& [text, quality] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(settings::QualityFromText(text), quality);
    }
}

TEST(SettingsFile, OnlyExactFalseClearsAFlag) {
    EXPECT_FALSE(settings::FlagFromText("False"));
    for (const char* text : {"True", "false", "FALSE", "", "0", " False"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(settings::FlagFromText(text));
    }
}

} // namespace
