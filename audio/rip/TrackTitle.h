// The rule for a track's title, which names its file "<folder>/<title><ext>":
// one plain file name, so not empty, not "." or "..", and without "/" or NUL.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Why `title` cannot name a file in the output folder ("is empty",
// "cannot contain "/": "a/b"", ...), or nothing when it can.
std::optional<std::string> TitleProblem(std::string_view title);

// The file a track titled `title` is written to: `folder`/`title``extension`.
std::string TrackFilePath(const std::string& folder, const std::string& title, const std::string& extension);
