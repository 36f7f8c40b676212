// Checks that an action raises EACSException with exactly the given text.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pipeline/EACSException.h"

inline void ExpectError(const std::function<void()>& action, const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "expected \"" << message << "\"";
    } catch (const EACSException& e) {
        EXPECT_EQ(e.what(), message);
    }
}
