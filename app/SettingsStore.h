// The settings store: plain functions over one QSettings store in native
// format, organisation "Bramwick", application "Tarnhollow" (on Linux the
// file ~/.config/Bramwick/Tarnhollow.conf). There is no settings object in
// memory: every call opens the store, reads or writes one value and closes
// it, so a value written anywhere is seen by the next read. Value names are
// those of SettingKeys.h.
//
// Called on the GUI thread only.
#pragma once

#include <QString>
#include <stdexcept>

// Raised when a stored value has the wrong type, or a write cannot be saved;
// the message names the value.
class ESettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The stored text, or MissingText ("Default") when the value does not exist.
// An existing empty text reads as the empty text.
QString ReadSetting(const QString& name);

// True when the stored flag is not 0, false when the value does not exist.
// Raises ESettingsError when the stored value is not an integer.
bool ReadBoolSetting(const QString& name);

void WriteSetting(const QString& name, const QString& value);

// Stores the integer 1 for true and 0 for false.
void WriteBoolSetting(const QString& name, bool value);

// The path ending in one platform separator ("/"): unchanged when it already
// ends in one; an empty path gives the separator alone.
QString EnsureTrailingBackslash(const QString& path);
