#include "RipComponents.h"

#include <filesystem>
#include <optional>

#include "cd/IniFile.h"

namespace {

// The images the CD-ripper library lists from its settings file; it skips
// the ones it cannot read, as does this list.
std::vector<std::string> ListedImages(const std::string& settingsPath) {
    const TIniFile settings(settingsPath);
    std::vector<std::string> images;
    for (const std::string& key : settings.Keys("Images")) {
        const std::optional<std::string> path = settings.Value("Images", key);
        if (path && !path->empty() && std::filesystem::is_regular_file(*path)) images.push_back(*path);
    }
    return images;
}

}  // namespace

TRipComponents::TRipComponents() : TRipComponents(CDRip(), ::ProgramFolder()) {}

TRipComponents::TRipComponents(TCDRipBinding& binding, const std::string& programFolder)
    : ReadCDIn(binding, programFolder),
      CDPlayer1([this](int drive) { return CDAudioOpenerFor(CDAudioDrivePaths(imagePaths_))(drive); }),
      formats_{{QStringLiteral("Ape"), &MACOutput, QStringLiteral(".ape")},
               {QStringLiteral("Wav"), &WaveOutput, QStringLiteral(".wav")},
               {QStringLiteral("Ogg"), &OggOutput, QStringLiteral(".ogg")},
               {QStringLiteral("FLAC"), &FLACOutput, QStringLiteral(".flac")},
               {QStringLiteral("MP3"), &MP3Output, QStringLiteral(".mp3")}} {
    imagePaths_ = ListedImages(binding.SettingsPath());
    ReadCDIn.SetCurrentDrive(0);
    ReadCDIn.SetStartTrack(1);
    ReadCDIn.SetEndTrack(1);

    MACOutput.SetCompressionLevel(2000);
    MACOutput.SetMaxAudioBytes(-1);
    WaveOutput.SetWavType(wtPCM);
    WaveOutput.SetBlockSize(512);
    OggOutput.Compression = 0.2f;
    FLACOutput.BlockSize = 4608;
    FLACOutput.EnableMidSideStereo = true;
    FLACOutput.SetEnableLooseMidSideStereo(false);
    FLACOutput.SetBestModelSearch(false);
    FLACOutput.Verify = false;
    FLACOutput.MaxLPCOrder = 0;
    FLACOutput.MinResidualPartitionOrder = 0;
    FLACOutput.MaxResidualPartitionOrder = 0;
    FLACOutput.QLPCoeffPrecision = 0;
    FLACOutput.QLPCoeffPrecisionSearch = false;
    OggOutput.Serial = 0;
    MP3Output.SetBitRate(TMP3BitRate::br128);
    // The CD player's volume is left alone: the design values of 0 would
    // silence the drive's analogue output at every start.

    for (const TOutputFormat& format : formats_) {
        format.Writer->SetInput(&ReadCDIn);
        format.Writer->SetFileMode(foRewrite);
        format.Writer->SetSuspendWhenIdle(true);
    }
}

TRipComponents::~TRipComponents() {
    for (const TOutputFormat& format : formats_) format.Writer->Stop();
}

int TRipComponents::OpenImage(const std::string& cuePath) {
    const int drive = ReadCDIn.OpenImage(cuePath);
    if (drive >= 0) imagePaths_.push_back(cuePath);
    return drive;
}

const TOutputFormat* TRipComponents::FormatNamed(const QString& name) const {
    for (const TOutputFormat& format : formats_)
        if (format.Name == name) return &format;
    return nullptr;
}
