#!/usr/bin/env bash
# Makes the demo disc once and lists it in the CD-ripper library's "cdr.ini",
# so that a machine without a CD drive still has a disc to show and rip.
#   scripts/make-demo-disc.sh BIN    BIN: the folder of lorvane, lorvane-cli, lorvane-mkdisc
# Prints the path of the demo disc's cue sheet.
set -euo pipefail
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
CUE="$DEMO_DIR/Lorvane Demo Disc.cue"

if [ ! -s "$CUE" ] || [ ! -s "${CUE%.cue}.bin" ]; then
  mkdir -p "$DEMO_DIR" "$(dirname "$INI")"
  # Five short pieces of synthesised chords, 20 to 40 seconds each.
  "$BIN/lorvane-mkdisc" --title "Lorvane Demo Disc" --performer "Lorvane" "$CUE" \
    "chords:28s:title=Morning Light" \
    "chords:34s:title=Harbour Walk" \
    "chords:22s:title=Small Hours" \
    "chords:38s:title=Long Way Round" \
    "chords:25s:title=Last Light"
fi
"$BIN/lorvane-mkdisc" --register "$INI" "$CUE"
echo "$CUE"
