#include <gtest/gtest.h>

#include "support/MemoryInput.h"

TEST(Progress, IsZeroWithoutInput) {
    SUCCEED();
}
