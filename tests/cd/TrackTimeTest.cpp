#include <gtest/gtest.h>

#include "cd/ACS_CDROM.h"
#include "cd/TrackTime.h"

TEST(TrackTime, TextShowsMinutesAndTwoDigitSeconds) {
    struct Case {
        int32_t track;
        uint32_t packed;
        const char* text;
    };
    for (const Case& c : {Case{1, PackTrackTime(3, 5, 74, false), "[1] - 3:05"},
                          Case{12, PackTrackTime(12, 34, 0, false), "[12] - 12:34"},
                          Case{7, PackTrackTime(0, 0, 1, true), "[7] - 0:00"},
                          Case{99, PackTrackTime(79, 59, 0, false), "[99] - 79:59"}})
        EXPECT_EQ(TrackTimeText(c.track, c.packed), c.text);
}

TEST(TrackTime, FramesConvertBothWays) {
    int32_t minute = 0, second = 0, frame = 0;
    FramesToMSF(18425, minute, second, frame);
    EXPECT_EQ((std::array{minute, second, frame}), (std::array{4, 5, 50}));
    EXPECT_EQ(MSFToFrames(4, 5, 50), 18425);
    FramesToMSF(74 * 4500 + 59 * 75 + 74, minute, second, frame);
    EXPECT_EQ((std::array{minute, second, frame}), (std::array{74, 59, 74}));
}
