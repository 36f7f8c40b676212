// Choosing the drive a command reads: a drive number from `lorvane-cli
// drives`, or a disc image (a cue sheet) added as a drive for this run.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class TCDIn;

struct TDriveChoice {
    std::optional<int32_t> Drive;
    std::optional<std::string> Image;
};

// Reads "--drive N" or "--image FILE" at args[index] (and its value);
// returns false when args[index] is neither. Throws TCliUsageError for a
// missing or bad value or a second choice.
bool ParseDriveChoice(const std::vector<std::string>& args, std::size_t& index, TDriveChoice& choice);

// Makes the chosen drive the input's current drive. Throws TCliUsageError
// when nothing was chosen, EACSException when the drive or image is unusable.
void SelectDrive(TCDIn& input, const TDriveChoice& choice);
