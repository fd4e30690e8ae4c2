#!/usr/bin/env bash
# Regenerates the full-time tutor pages' artwork into clientapp/resources/tutor/.
set -euo pipefail
. "$(dirname "$0")/art.sh"
art_draw tutor-art tutor
for f in homepage_label free_app_label appointment_label kefu app_course pre_page next_page \
         teacher_head ok down_arrow; do
  cp "$tmp/$f.png" "$out/$f.png"
done
