#!/usr/bin/env bash
# Makes the demo disc once and lists it in the CD-ripper library's "cdr.ini",
# so that a machine without a CD drive still has a disc to show and rip; and
# beside it the same disc scratched, in a simulated drive, to show what a
# damaged disc looks like (a flaky second in track 2, unreadable sectors in
# track 4).
#   scripts/make-demo-disc.sh BIN    BIN: the folder of lorvane, lorvane-cli, lorvane-mkdisc
# Prints the path of the demo disc's cue sheet.
#
#   scripts/make-demo-disc.sh --ship BIN DIR
# Makes the demo discs the package ships into DIR, without listing them: the
# demo disc with its audio as FLAC (a sixth of the BIN's size), so that the
# package stays small, and a short scratched disc (three tracks, 21 seconds:
# a simulated drive reads its sheet through libcdio's BIN/CUE driver, which
# takes BIN files only, so its audio stays a 3.7 MB BIN). The installed
# program lists both at its first run.
set -euo pipefail

TITLE="Lorvane Demo Disc"
SCRATCHED_TITLE="Lorvane Demo Disc (scratched)"
TRACKS=("chords:28s:title=Morning Light" "chords:34s:title=Harbour Walk" "chords:22s:title=Small Hours"
        "chords:38s:title=Long Way Round" "chords:25s:title=Last Light")
# Track 2 runs from sector 2100 (0:28), track 4 from 6300 (1:24).
SCRATCHES=(--cache 1024 --damage 3000-3074:flaky --damage 7500-7510:unreadable)
# The shipped scratched disc: track 2 runs from sector 600 (0:08), track 3 from 1125 (0:15). Its
# cache is small enough that the drive probe, which reads up to twice the cache from the disc's start,
# stays clear of the unreadable sectors.
SHORT_TRACKS=("chords:8s:title=Morning Light" "chords:7s:title=Harbour Walk" "chords:6s:title=Small Hours")
SHORT_SCRATCHES=(--cache 300 --damage 800-830:flaky --damage 1300-1305:unreadable)

make_disc() {  # make_disc BIN CUE TITLE [DRIVE OPTIONS...]
  local bin=$1 cue=$2 title=$3; shift 3
  # Five short pieces of synthesised chords, 20 to 40 seconds each.
  "$bin/lorvane-mkdisc" --title "$title" --performer "Lorvane" "$@" "$cue" "${TRACKS[@]}"
}

if [ "${1:-}" = --ship ]; then
  BIN=$(cd "$2" && pwd)
  DIR=$3
  rm -rf "$DIR"
  mkdir -p "$DIR"
  make_disc "$BIN" "$DIR/$TITLE.cue" "$TITLE"
  flac --silent --best --force-raw-format --endian=little --sign=signed --channels=2 --bps=16 \
    --sample-rate=44100 -o "$DIR/$TITLE.flac" "$DIR/$TITLE.bin"
  sed -i "s|^FILE \".*\" BINARY|FILE \"$TITLE.flac\" WAVE|" "$DIR/$TITLE.cue"
  rm "$DIR/$TITLE.bin"
  "$BIN/lorvane-mkdisc" --title "$SCRATCHED_TITLE" --performer "Lorvane" "${SHORT_SCRATCHES[@]}" \
    "$DIR/$SCRATCHED_TITLE.cue" "${SHORT_TRACKS[@]}"
  chmod 0644 "$DIR"/*
  exit 0
fi

BIN=$(cd "$1" && pwd)
# The same places the program uses: beside the executables when that folder
# can be written, else the user's configuration and data folders.
if [ -w "$BIN" ]; then
  INI="$BIN/cdr.ini"
  DEMO_DIR="$BIN/demo-disc"
else
  INI="${XDG_CONFIG_HOME:-$HOME/.config}/Bramwick/cdr.ini"
  DEMO_DIR="${XDG_DATA_HOME:-$HOME/.local/share}/Bramwick/demo-disc"
fi
CUE="$DEMO_DIR/$TITLE.cue"
SCRATCHED="$DEMO_DIR/$SCRATCHED_TITLE.cue"

if [ ! -s "$CUE" ] || [ ! -s "${CUE%.cue}.bin" ]; then
  mkdir -p "$DEMO_DIR" "$(dirname "$INI")"
  make_disc "$BIN" "$CUE" "$TITLE"
fi
if [ ! -s "$SCRATCHED" ] || [ ! -s "${SCRATCHED%.cue}.drive" ]; then
  mkdir -p "$DEMO_DIR"
  make_disc "$BIN" "$SCRATCHED" "$SCRATCHED_TITLE" "${SCRATCHES[@]}"
fi
"$BIN/lorvane-mkdisc" --register "$INI" "$CUE"
"$BIN/lorvane-mkdisc" --register "$INI" "$SCRATCHED"
echo "$CUE"
