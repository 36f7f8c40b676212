// A small text file written whole or not at all: under a temporary name,
// renamed into place once complete.
#pragma once

#include <filesystem>
#include <string>

// Writes `text` to `path`; throws EACSException "Cannot write the `what` PATH."
// (with the reason when known), leaving no partial file behind.
void WriteTextFileWhole(const std::filesystem::path& path, const std::string& text, const std::string& what);
