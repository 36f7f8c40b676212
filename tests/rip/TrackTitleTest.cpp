// The title rule that the application and the command line share.
#include <gtest/gtest.h>

#include "rip/TrackTitle.h"

using namespace std::string_literals;

TEST(TrackTitle, RefusesWhatCannotNameOneFileInTheFolder) {
    struct TCase {
        std::string title;
        std::optional<std::string> problem;
    };
    for (const TCase& c : std::vector<TCase>{
             {"", "is empty"},
             {".", "cannot be \".\""},
             {"..", "cannot be \"..\""},
             {"a/b", "cannot contain \"/\": \"a/b\""},
             {"/", "cannot contain \"/\": \"/\""},
             {"Side A\0B"s, "cannot contain a NUL character"},
             {"...", std::nullopt},
             {".hidden", std::nullopt},
             {"Tone, 440 Hz", std::nullopt},
             {"Schluss – été", std::nullopt},
             {"back\\slash", std::nullopt},
         }) {
        EXPECT_EQ(TitleProblem(c.title), c.problem) << ::testing::PrintToString(c.title);
    }
}

TEST(TrackTitle, NamesTheFileInTheFolder) {
    EXPECT_EQ(TrackFilePath("/music/out", "Track1", ".wav"), "/music/out/Track1.wav");
    EXPECT_EQ(TrackFilePath("/music/out/", "Tone, 440 Hz", ".flac"), "/music/out/Tone, 440 Hz.flac");
}
