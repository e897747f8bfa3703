/*
 * Walks the samples folder and passes what each reader call lists on to the next: a file's
 * sections, then each section's colours, then each colour's value.
 */
#include "scripts/Parser.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Every shipped script reads cleanly: each section has colours and every
// colour's value converts.
TEST(SamplesTest, EverySampleReadsWithoutError) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CCP_SAMPLES_DIR)) {
        if (entry.path().extension() != ".ccs")
            continue;
        ++files;
        const std::string path = entry.path().string();
        ccp::StringList sections;
        ccp::GetSectionNames(path, sections);
        EXPECT_GT(sections.Count(), 0) << path;
        for (const auto& section : sections.Items()) {
            ccp::StringList colors;
            ccp::GetSectionColors(path, section, colors);
            EXPECT_GT(colors.Count(), 0) << path << " " << section;
            for (const auto& color : colors.Items())
                EXPECT_NE(ccp::GetColorValue(path, section, color), ccp::ColorNotFound)
                    << path << " " << section << " " << color;
        }
    }
    // The loops check nothing when the folder holds no .ccs file, so without this count a wrong or
    // emptied folder would pass.
    EXPECT_GE(files, 3);
}

} // namespace
