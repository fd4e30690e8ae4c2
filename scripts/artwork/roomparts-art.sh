#!/usr/bin/env bash
# Regenerates the artwork of the live rooms' parts (toolbar, status popup,
# camera panel, queues, chat) into clientapp/resources/roomparts/.
set -euo pipefail
. "$(dirname "$0")/art.sh"
art_draw roomparts-art roomparts
for f in speaker_normal speaker_hover speaker_press speaker_mute mic_normal mic_hover mic_press mic_mute \
         camera_normal camera_hover camera_press camera_mute netspeed netspeed_0 netspeed_1 netspeed_2 \
         netspeed_3 netspeed_4 netspeed_5 netStatusUi closeNetStatus tick alarm terminal_client terminal_pc \
         terminal_ios terminal_android vip_logo vip_chat down up camera_audio_bk teacher_head \
         student_head upload_image_normal upload_image_hover; do
  cp "$tmp/$f.png" "$out/$f.png"
done
art_gif loading 6 0
art_gif link_mic 8 0
