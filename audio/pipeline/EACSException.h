#pragma once

#include <stdexcept>

// The exception type of the audio layer: it carries only a message text.
class EACSException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
