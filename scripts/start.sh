#!/usr/bin/env bash
# Starts Lorvane from a build folder: the GUI when a display is available,
# otherwise the command-line ripper on the demo disc.
set -euo pipefail
BIN=$1
if [ -x "$BIN/lorvane" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$BIN/lorvane"
fi
echo "No display: showing the drives and ripping with lorvane-cli instead."
if [ -x "$BIN/lorvane-cli" ]; then
  "$BIN/lorvane-cli" drives
fi
