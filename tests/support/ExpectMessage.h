// Checks that a call throws an exception of a given type with an exact message.
#pragma once

#include <gtest/gtest.h>

#include <string>

#define EXPECT_THROW_MESSAGE(statement, ExceptionType, message)                            \
    do {                                                                                   \
        try {                                                                              \
            statement;                                                                     \
            ADD_FAILURE() << #statement " did not throw";                                  \
        } catch (const ExceptionType& thrown) {                                            \
            EXPECT_EQ(std::string(thrown.what()), std::string(message)) << #statement;     \
        }                                                                                  \
    } while (false)
