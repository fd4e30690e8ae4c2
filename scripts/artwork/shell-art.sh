#!/usr/bin/env bash
# Regenerates the shell's artwork (login page, tab bar, status bar, docking
# panel, ring tone) into clientapp/resources/shell/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../clientapp/resources/shell"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -fPIC "$here/shell-art.cpp" $(pkg-config --cflags --libs Qt5Gui) -o "$tmp/shell-art"
QT_QPA_PLATFORM=offscreen "$tmp/shell-art" "$tmp"
mkdir -p "$out"
for f in login_bk login_logo mainwindow_logo username_label password_label warning remember_pw_checked \
         remember_pw_unchecked connected disconnected adsorption_normal adsorption_hover; do
  cp "$tmp/$f.png" "$out/$f.png"
done
cp "$tmp/sound.wav" "$out/sound.wav"
ffmpeg -loglevel error -y -framerate 10 -i "$tmp/connecting_%d.png" \
  -filter_complex "[0:v]split[a][b];[a]palettegen=reserve_transparent=1[p];[b][p]paletteuse" \
  -loop 0 "$out/connecting.gif"
