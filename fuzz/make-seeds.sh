#!/usr/bin/env bash
# Writes the fuzzers' small seed corpora into DIR/<target>/.
set -euo pipefail
DIR=$1
mkdir -p "$DIR"/{wave_scan,ini_file,disc_image,ape_encode,cue_sheet}
fmt_pcm='fmt \x10\x00\x00\x00\x01\x00\x02\x00\x44\xac\x00\x00\x10\xb1\x02\x00\x04\x00\x10\x00'
fmt_ima='fmt \x14\x00\x00\x00\x11\x00\x02\x00\x44\xac\x00\x00\x00\x00\x00\x00\x00\x08\x04\x00\x02\x00\xf9\x07'
printf "RIFF\x24\x00\x00\x00WAVE${fmt_pcm}data\x00\x00\x00\x00" >"$DIR/wave_scan/pcm"
printf "RIFF\x30\x00\x00\x00WAVE${fmt_ima}fact\x04\x00\x00\x00\x00\x00\x00\x00data\x00\x00\x00\x00" >"$DIR/wave_scan/ima"
printf "riff\x2c\x00\x00\x00wave${fmt_pcm}LIST\x04\x00\x00\x00INFOdata\x04\x00\x00\x00\x01\x02\x03\x04" >"$DIR/wave_scan/list"
printf '[Images]\nImage1=/music/a.cue\nImage2=/music/b.cue\n\n[CD-ROM]\nnTransportLayer=2\n' >"$DIR/ini_file/images"
printf '; comment\n[General]\nkey = value\n[images]\nimage1=x\n' >"$DIR/ini_file/case"
cue='FILE "disc.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:00:10\n    INDEX 01 00:00:12\n  TRACK 03 MODE1/2352\n    INDEX 01 00:00:20\n'
{ printf "$cue"; printf '\0'; head -c $((25 * 2352)) /dev/zero | tr '\0' '\125'; } >"$DIR/disc_image/three-tracks"
for level in 0 1 2 3; do
  { printf "\\x0$level"; head -c 20000 /dev/urandom; } >"$DIR/ape_encode/stereo-$level"
  { printf "\\x0$((level + 4))"; head -c 4 /dev/zero; } >"$DIR/ape_encode/mono-one-block-$level"
done
# Cue sheets in the styles rippers write: single file, one file per track with
# the gaps appended or left out, hidden track audio, lower case with CRLF.
printf 'REM GENRE Folk\nREM DATE 2024\nCATALOG 5060012345678\nPERFORMER "A"\nTITLE "B"\nFILE "d.bin" BINARY\n  TRACK 01 AUDIO\n    TITLE "x"\n    ISRC GBXYZ2400005\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    FLAGS PRE DCP\n    INDEX 00 04:08:15\n    INDEX 01 04:10:15\n  TRACK 03 MODE1/2352\n    INDEX 01 08:00:00\n' >"$DIR/cue_sheet/single"
printf 'FILE "01.wav" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 00 00:10:00\nFILE "02.wav" WAVE\n  INDEX 01 00:00:00\nFILE "03.flac" WAVE\n TRACK 03 AUDIO\n  PREGAP 00:02:00\n  INDEX 01 00:00:00\n  POSTGAP 00:01:00\n' >"$DIR/cue_sheet/per-track"
printf '\xef\xbb\xbffile disc.bin binary\r\n  track 01 audio\r\n    index 00 00:00:00\r\n    index 01 00:30:00\r\n  track 02 audio\r\n    index 01 01:00:00\r\n' >"$DIR/cue_sheet/hidden-lower-crlf"
