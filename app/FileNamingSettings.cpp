#include "FileNamingSettings.h"

#include "SettingKeys.h"
#include "SettingsStore.h"

namespace {

// The stored text, or nothing while it is missing.
std::optional<std::string> StoredText(const char* name) {
    const QString value = ReadSetting(QString::fromLatin1(name));
    if (value == QLatin1String(MissingText)) return std::nullopt;
    return value.toStdString();
}

bool StoredFlag(const char* name, bool fallback) {
    const std::optional<std::string> value = StoredText(name);
    return value ? *value != "0" : fallback;
}

void WriteFlag(const char* name, bool value) {
    WriteSetting(QString::fromLatin1(name), value ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace

TRipFileChoices ReadFileChoices() {
    TRipFileChoices choices;
    if (const auto text = StoredText(SettingKey::NameTemplate)) {
        try {
            choices.NameTemplate = TNameTemplate(*text).Text();
        } catch (const EACSException&) {
            // A template that no longer parses leaves the default.
        }
    }
    if (const auto text = StoredText(SettingKey::SafeNames))
        choices.SafeNames = SafeNamePresetFromName(*text).value_or(choices.SafeNames);
    if (const auto text = StoredText(SettingKey::ExistingFiles))
        choices.Existing = ExistingFilePolicyFromName(*text).value_or(choices.Existing);
    if (choices.Existing == TExistingFilePolicy::Refuse) choices.Existing = TExistingFilePolicy::Overwrite;
    if (ReadBoolSetting(QString::fromLatin1(SettingKey::RefuseOverwrite))) choices.Existing = TExistingFilePolicy::Refuse;
    choices.Playlist = StoredFlag(SettingKey::WritePlaylist, false);
    choices.EmbedCover = StoredFlag(SettingKey::EmbedCover, true);
    choices.CoverFile = StoredText(SettingKey::CoverFile).value_or("");
    choices.CueSheet = StoredFlag(SettingKey::CueSheet, false);
    if (const auto text = StoredText(SettingKey::Gaps)) choices.Gaps = RipGapModeFromName(*text).value_or(choices.Gaps);
    choices.WholeDisc = StoredFlag(SettingKey::WholeDisc, false);
    choices.Deemphasis = StoredFlag(SettingKey::Deemphasis, false);
    return choices;
}

void WriteFileChoices(const TRipFileChoices& choices) {
    WriteSetting(QString::fromLatin1(SettingKey::NameTemplate), QString::fromStdString(choices.NameTemplate));
    WriteSetting(QString::fromLatin1(SettingKey::SafeNames), QString::fromLatin1(SafeNamePresetName(choices.SafeNames)));
    WriteBoolSetting(QString::fromLatin1(SettingKey::RefuseOverwrite), choices.Existing == TExistingFilePolicy::Refuse);
    if (choices.Existing != TExistingFilePolicy::Refuse)
        WriteSetting(QString::fromLatin1(SettingKey::ExistingFiles),
                     QString::fromLatin1(ExistingFilePolicyName(choices.Existing)));
    WriteFlag(SettingKey::WritePlaylist, choices.Playlist);
    WriteFlag(SettingKey::EmbedCover, choices.EmbedCover);
    WriteSetting(QString::fromLatin1(SettingKey::CoverFile), QString::fromStdString(choices.CoverFile));
    WriteFlag(SettingKey::CueSheet, choices.CueSheet);
    WriteSetting(QString::fromLatin1(SettingKey::Gaps), QString::fromLatin1(RipGapModeName(choices.Gaps)));
    WriteFlag(SettingKey::WholeDisc, choices.WholeDisc);
    WriteFlag(SettingKey::Deemphasis, choices.Deemphasis);
}
