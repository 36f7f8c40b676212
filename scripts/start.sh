#!/usr/bin/env bash
# Starts Lorvane from a build folder: the GUI when a display is available,
# otherwise the command-line ripper on the demo disc.
set -euo pipefail
BIN=$(cd "$1" && pwd)
SCRIPTS=$(dirname "$0")

# The demo disc is made once and listed as a drive ("Disc image: ...").
DEMO_CUE=$("$SCRIPTS/make-demo-disc.sh" "$BIN")

if [ -x "$BIN/lorvane" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$BIN/lorvane"
fi
echo "No display: showing the drives and the demo disc with lorvane-cli instead."
echo
echo "Drives:"
"$BIN/lorvane-cli" drives
echo
echo "Tracks of the demo disc ($DEMO_CUE):"
"$BIN/lorvane-cli" toc --image "$DEMO_CUE"

# Rip the demo disc to FLAC, one file per track, beside the disc.
OUT="$(dirname "$DEMO_CUE")/rip"
mkdir -p "$OUT"
echo
echo "Ripping the demo disc to $OUT:"
"$BIN/lorvane-cli" rip --image "$DEMO_CUE" --format flac --out "$OUT" \
  --title "1=Morning Light" --title "2=Harbour Walk" --title "3=Small Hours" \
  --title "4=Long Way Round" --title "5=Last Light"
ls -l "$OUT"
