// The components of the main window, created with it and living as long as
// it: the CD input shared by the writers, the tap through which they read it
// (so that every rip is checksummed on its way), the file's window of the
// read and the de-emphasis filter after it, the CD player, the test
// pass of Test & Copy, and the writer of each output format of the rip
// step's format table, made with its design values. Creating them loads their libraries; a missing one raises its
// "could not be loaded" error here.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "cd/ACS_CDROM.h"
#include "cd/CDPlayer.h"
#include "dsp/DeemphasisInput.h"
#include "rip/PcmWindow.h"
#include "writers/ACS_FLAC.h"
#include "writers/ACS_LAME.h"
#include "writers/ACS_MAC.h"
#include "writers/ACS_Vorbis.h"
#include "writers/ACS_Wave.h"
#include "rip/RipFormat.h"
#include "verify/PcmTap.h"
#include "verify/TestPassOutput.h"

// One entry of the format list: the format and the window's writer of it.
struct TOutputFormat {
    const TRipFormat* Format;
    std::unique_ptr<TACSFileOut> Writer;
};

class TRipComponents {
public:
    // The program's own CD-ripper binding, with "cdr.ini" beside the program.
    TRipComponents();
    // A given binding, with "cdr.ini" in `programFolder` (tests, other hosts).
    TRipComponents(TCDRipBinding& binding, const std::string& programFolder);
    TRipComponents(const TRipComponents&) = delete;
    TRipComponents& operator=(const TRipComponents&) = delete;
    // Stops a running writer; each writer ends its worker before the input goes.
    ~TRipComponents();

    // The entry whose caption is exactly `name`, or null.
    const TOutputFormat* FormatNamed(const QString& name) const;
    const std::vector<TOutputFormat>& Formats() const { return formats_; }

    // Adds a disc image as a drive of the CD input and of the player;
    // returns its drive number, or -1 when the image cannot be read.
    int OpenImage(const std::string& cuePath);

    // Declared first: the writers read from it and are destroyed before it,
    // and the player asks it what each drive number reads.
    TCDIn ReadCDIn;
    // What the test pass reads, and the writers through the two below: the
    // CD input, unchanged, shown to the rip's checksums on its way.
    TPcmTap Tap{ReadCDIn};
    // The part of the read that goes into the file (a track read with its
    // gap moved holds more than the file); everything while no window is set.
    TPcmWindowInput FileWindow{Tap};
    // What the writers read: the file's audio, de-emphasised while switched on.
    TDeemphasisInput Deemphasis{FileWindow};
    TCDPlayer CDPlayer1;
    // Reads a track only to checksum it (the first read of Test & Copy).
    TTestPassOutput TestPass;

private:
    // One per format of RipFormats(), in its order.
    std::vector<TOutputFormat> formats_;

    template <typename TWriter>
    TWriter& WriterOfType() const;

public:
    TMACOut& MACOutput;
    TWaveOut& WaveOutput;
    TVorbisOut& OggOutput;
    TFLACOut& FLACOutput;
    TMP3Out& MP3Output;
};
