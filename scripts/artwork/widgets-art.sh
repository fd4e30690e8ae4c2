#!/usr/bin/env bash
# Regenerates the common widgets' artwork into clientapp/resources/widgets/.
set -euo pipefail
. "$(dirname "$0")/art.sh"
art_draw widgets-art widgets
for f in info_bk msg_button_close_normal msg_button_close_hover msg_button_in_normal msg_button_in_hover \
         msg_button_out_normal msg_button_out_hover msg_button_turn_normal msg_button_turn_hover \
         main_logo volume_thumb_normal; do
  cp "$tmp/$f.png" "$out/$f.png"
done
art_gif loading 10 0
