// The title rule that the application and the command line share.
#include <gtest/gtest.h>

#include "rip/TrackTitle.h"

using namespace std::string_literals;

TEST(TrackTitle, RefusesOnlyWhatCannotNameAFile) {
    struct TCase {
        std::string title;
        std::optional<std::string> problem;
    };
    for (const TCase& c : std::vector<TCase>{
             {"", "is empty"},
             {".", "cannot be \".\""},
             {"..", "cannot be \"..\""},
             // The file name gets "_" for these; the tag keeps them.
             {"a/b", std::nullopt},
             {"Side A\0B"s, std::nullopt},
             {"...", std::nullopt},
             {".hidden", std::nullopt},
             {"Tone, 440 Hz", std::nullopt},
             {"Schluss – été", std::nullopt},
             {"back\\slash", std::nullopt},
         }) {
        EXPECT_EQ(TitleProblem(c.title), c.problem) << ::testing::PrintToString(c.title);
    }
}
