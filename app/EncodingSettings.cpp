#include "EncodingSettings.h"

#include "EncoderNames.h"
#include "SettingKeys.h"
#include "SettingsStore.h"
#include "writers/ACS_LAME.h"
#include "writers/ACS_Vorbis.h"
#include "writers/ACS_Wave.h"

namespace {

// The stored text of `name`, or nothing while it is missing.
std::optional<std::string> StoredText(const char* name) {
    const QString text = ReadSetting(QString::fromLatin1(name));
    if (text == QLatin1String(MissingText)) return std::nullopt;
    return text.toStdString();
}

}  // namespace

void ApplyEncodingSettings(TMP3Out& mp3, TVorbisOut& ogg, TWaveOut& wave) {
    if (const auto name = StoredText(SettingKey::MP3BitRate))
        if (const auto rate = MP3BitRateFromName(*name)) mp3.SetBitRate(*rate);
    if (const auto name = StoredText(SettingKey::OggMinRate))
        if (const auto rate = VorbisBitRateFromName(*name)) ogg.SetMinimumBitrate(*rate);
    if (const auto name = StoredText(SettingKey::OggMaxRate))
        if (const auto rate = VorbisBitRateFromName(*name)) ogg.SetDesiredMaximumBitrate(*rate);
    if (const auto name = StoredText(SettingKey::WaveType))
        wave.SetWavType(QString::fromStdString(*name) == EncoderNames::RawPcm ? wtPCM : wtDVIADPCM);
}
