#!/usr/bin/env bash
# Regenerates the artwork of the live rooms' parts (toolbar, status popup,
# camera panel, queues, chat) into clientapp/resources/roomparts/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../clientapp/resources/roomparts"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -fPIC "$here/roomparts-art.cpp" $(pkg-config --cflags --libs Qt5Gui) -o "$tmp/roomparts-art"
QT_QPA_PLATFORM=offscreen "$tmp/roomparts-art" "$tmp"
mkdir -p "$out"
for f in speaker_normal speaker_hover speaker_press speaker_mute mic_normal mic_hover mic_press mic_mute \
         camera_normal camera_hover camera_press camera_mute netspeed netspeed_0 netspeed_1 netspeed_2 \
         netspeed_3 netspeed_4 netspeed_5 netStatusUi closeNetStatus tick alarm terminal_client terminal_pc \
         terminal_ios terminal_android vip_logo vip_chat down up camera_audio_bk teacher_head \
         student_head upload_image_normal upload_image_hover; do
  cp "$tmp/$f.png" "$out/$f.png"
done
for anim in loading:6 link_mic:8; do
  ffmpeg -loglevel error -y -framerate "${anim#*:}" -i "$tmp/${anim%:*}_%d.png" \
    -filter_complex "[0:v]split[a][b];[a]palettegen=reserve_transparent=0[p];[b][p]paletteuse" \
    -loop 0 "$out/${anim%:*}.gif"
done
