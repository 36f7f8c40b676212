#!/usr/bin/env bash
# CI: makes the Debian package from the test build (./lorvane.sh package),
# checks it (lintian, the desktop entry, the AppStream metainfo), installs it
# with apt-get as a user would, runs the installed programs (a rip of a
# generated disc image to every format, decoded by FFmpeg; the window,
# offscreen, listing the demo discs and quitting; the scratched one probed
# through its simulated drive), removes it and checks that nothing of it is
# left under /usr. Run as root (CI is) or with sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

fail() { echo "check-package: $*" >&2; exit 1; }

./lorvane.sh package
DEB=$(ls "$ROOT"/build/lorvane_*_amd64.deb)

echo "== checks of the package, its desktop entry and metainfo"
# Warnings kept on purpose are listed in the README; errors fail.
lintian --fail-on error --no-tag-display-limit "$DEB"
desktop-file-validate app/lorvane.desktop
appstreamcli validate --no-net packaging/org.example.bramwick.Lorvane.metainfo.xml

echo "== installing $DEB"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "$DEB" >/dev/null
# What the package put under /usr, to check after its removal.
mapfile -t INSTALLED < <(dpkg-query -L lorvane | grep '^/usr/' | sort -r)

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# A fresh user: no settings, no cdr.ini yet.
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config
mkdir -p "$HOME"
cd "$WORK"

echo "== the installed lorvane-cli"
[ "$(command -v lorvane-cli)" = /usr/bin/lorvane-cli ] || fail "lorvane-cli is not /usr/bin/lorvane-cli"
lorvane-cli --version
lorvane --version
for page in lorvane lorvane-cli; do
  [ -s "/usr/share/man/man1/$page.1.gz" ] || fail "no manual page $page(1)"
done
# A generated disc image of two short tracks, ripped to each format.
"$ROOT/build/bin/lorvane-mkdisc" --title "Package Check" disc.cue chords:4s:title=One chords:3s:title=Two >/dev/null
formats=$(lorvane-cli rip --help | sed -n 's/^ *--format FORMAT *\([a-z0-9, ]*\);.*/\1/p' | tr -d ,)
for format in $formats; do
  lorvane-cli rip --image disc.cue --format "$format" --out "rip/$format" --metadata cdtext --no-accuraterip \
    --json >"rip-$format.json"
  for title in One Two; do
    file="rip/$format/$title.$format"
    [ -s "$file" ] || fail "$format: $file was not written"
    ffmpeg -v error -i "$file" -f null - || fail "$format: FFmpeg cannot decode $file"
  done
  grep -q '"complete": true' "rip-$format.json" || fail "$format: the summary does not say complete"
  echo "ripped to $format: $(cd "rip/$format" && echo *)"
done

echo "== the installed window, offscreen"
drives=$(QT_QPA_PLATFORM=offscreen timeout 60 lorvane --list-drives)
echo "$drives"
echo "$drives" | grep -qx "Disc image: Lorvane Demo Disc.cue" || fail "the window does not offer the demo disc"
grep -q "^Image1=/usr/share/lorvane/demo-disc/Lorvane Demo Disc.cue$" "$XDG_CONFIG_HOME/Bramwick/cdr.ini" ||
  fail "the demo disc is not listed in ~/.config/Bramwick/cdr.ini"
lorvane-cli toc --image "/usr/share/lorvane/demo-disc/Lorvane Demo Disc.cue"
echo "$drives" | grep -qx "Disc image: Lorvane Demo Disc (scratched).cue" ||
  fail "the window does not offer the scratched demo disc"
# The scratched disc is read through its simulated drive, from the read-only data folder.
lorvane-cli drive-info --image "/usr/share/lorvane/demo-disc/Lorvane Demo Disc (scratched).cue" --json |
  grep -q '"cache_sectors": *300' || fail "the scratched demo disc is not read through its simulated drive"

echo "== nothing written under /usr"
# Our folders hold only the package's files, and nothing sits beside the programs.
written=$(comm -23 <(find /usr/share/lorvane /usr/lib/*/lorvane -type f | sort) <(printf '%s\n' "${INSTALLED[@]}" | sort))
[ -z "$written" ] || fail "the installed programs wrote $written"
for file in cdr.ini demo-disc Tarnhollow.conf; do
  [ ! -e "/usr/bin/$file" ] || fail "the installed programs wrote /usr/bin/$file"
done

echo "== removing the package"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get remove --purge -y -qq lorvane >/dev/null
for path in "${INSTALLED[@]}"; do
  # Shared folders (/usr/share/man, ...) stay; every file and folder of ours goes.
  if [ -e "$path" ] && ! { [ -d "$path" ] && [ -n "$(ls -A "$path")" ]; }; then
    fail "$path is left after the package's removal"
  fi
done
left=$(find /usr -iname '*lorvane*' -print 2>/dev/null | head -5)
[ -z "$left" ] || fail "left under /usr after the removal: $left"
echo "check-package: the package builds, installs, runs and goes cleanly"
