#include "RipComponents.h"

#include <filesystem>
#include <optional>
#include <stdexcept>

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

// One writer of each format, with its design values.
std::vector<TOutputFormat> MakeFormatWriters() {
    std::vector<TOutputFormat> formats;
    for (const TRipFormat& format : RipFormats()) formats.push_back({&format, format.Make()});
    return formats;
}

}  // namespace

template <typename TWriter>
TWriter& TRipComponents::WriterOfType() const {
    for (const TOutputFormat& format : formats_)
        if (auto* writer = dynamic_cast<TWriter*>(format.Writer.get())) return *writer;
    throw std::logic_error("The format table has no writer of a format the window names.");
}

TRipComponents::TRipComponents() : TRipComponents(CDRip(), ::ProgramFolder()) {}

TRipComponents::TRipComponents(TCDRipBinding& binding, const std::string& programFolder)
    : ReadCDIn(binding, programFolder),
      CDPlayer1([this](int drive) { return CDAudioOpenerFor(CDAudioDrivePaths(imagePaths_))(drive); }),
      formats_(MakeFormatWriters()),
      MACOutput(WriterOfType<TMACOut>()),
      WaveOutput(WriterOfType<TWaveOut>()),
      OggOutput(WriterOfType<TVorbisOut>()),
      FLACOutput(WriterOfType<TFLACOut>()),
      MP3Output(WriterOfType<TMP3Out>()) {
    imagePaths_ = ListedImages(binding.SettingsPath());
    ReadCDIn.SetCurrentDrive(0);
    ReadCDIn.SetStartTrack(1);
    ReadCDIn.SetEndTrack(1);
    // The CD player's volume is left alone: the design values of 0 would
    // silence the drive's analogue output at every start.

    for (const TOutputFormat& format : formats_) {
        format.Writer->SetInput(&ReadCDIn);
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
        if (QString::fromStdString(format.Format->Caption) == name) return &format;
    return nullptr;
}
