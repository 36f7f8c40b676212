// SHA-256 (OpenSSL's libcrypto) as 64 lower-case hexadecimal digits.
#pragma once

#include <string>
#include <string_view>

namespace verify {

std::string Sha256Hex(std::string_view data);

}  // namespace verify
