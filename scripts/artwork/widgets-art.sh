#!/usr/bin/env bash
# Regenerates the common widgets' artwork into clientapp/resources/widgets/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../clientapp/resources/widgets"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -fPIC "$here/widgets-art.cpp" $(pkg-config --cflags --libs Qt5Gui) -o "$tmp/widgets-art"
QT_QPA_PLATFORM=offscreen "$tmp/widgets-art" "$tmp"
mkdir -p "$out"
for f in info_bk msg_button_close_normal msg_button_close_hover msg_button_in_normal msg_button_in_hover \
         msg_button_out_normal msg_button_out_hover msg_button_turn_normal msg_button_turn_hover \
         main_logo volume_thumb_normal; do
  cp "$tmp/$f.png" "$out/$f.png"
done
ffmpeg -loglevel error -y -framerate 10 -i "$tmp/loading_%d.png" \
  -filter_complex "[0:v]split[a][b];[a]palettegen=reserve_transparent=0[p];[b][p]paletteuse" \
  -loop 0 "$out/loading.gif"
