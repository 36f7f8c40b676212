// Failures inside the library travel as TApeError and become the C
// interface's error codes at its boundary.
#pragma once

#include <stdexcept>

#include "MACDllApi.h"

namespace ape {

class TApeError : public std::runtime_error {
public:
    explicit TApeError(int code) : std::runtime_error("APE error"), code_(code) {}
    int Code() const noexcept { return code_; }

private:
    int code_;
};

}  // namespace ape
