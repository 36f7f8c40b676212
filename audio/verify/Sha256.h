// SHA-256 (FIPS 180-4) as 64 lower-case hexadecimal digits: the checksum a
// rip log carries of itself. Our own, because the only other user of a
// crypto library would be this one hash of a few kilobytes, and loading and
// initialising OpenSSL's libcrypto cost every rip about 7 ms.
#pragma once

#include <string>
#include <string_view>

namespace verify {

std::string Sha256Hex(std::string_view data);

}  // namespace verify
