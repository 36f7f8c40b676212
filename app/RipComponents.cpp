#include "RipComponents.h"

#include <stdexcept>

namespace {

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
      CDPlayer1(CDAudioOpenerFor(ReadCDIn)),
      formats_(MakeFormatWriters()),
      MACOutput(WriterOfType<TMACOut>()),
      WaveOutput(WriterOfType<TWaveOut>()),
      OggOutput(WriterOfType<TVorbisOut>()),
      FLACOutput(WriterOfType<TFLACOut>()),
      MP3Output(WriterOfType<TMP3Out>()) {
    ReadCDIn.SetCurrentDrive(0);
    ReadCDIn.SetStartTrack(1);
    ReadCDIn.SetEndTrack(1);
    // The CD player's volume is left alone: the design values of 0 would
    // silence the drive's analogue output at every start.

    TestPass.SetInput(&Tap);
    for (const TOutputFormat& format : formats_) {
        format.Writer->SetInput(&Deemphasis);
        format.Writer->SetSuspendWhenIdle(true);
    }
}

TRipComponents::~TRipComponents() {
    TestPass.Stop();
    for (const TOutputFormat& format : formats_) format.Writer->Stop();
}

int TRipComponents::OpenImage(const std::string& cuePath) { return ReadCDIn.OpenImage(cuePath); }

const TOutputFormat* TRipComponents::FormatNamed(const QString& name) const {
    for (const TOutputFormat& format : formats_)
        if (QString::fromStdString(format.Format->Caption) == name) return &format;
    return nullptr;
}
