#!/usr/bin/env bash
# Regenerates the shell's artwork (login page, tab bar, status bar, docking
# panel, ring tone) into clientapp/resources/shell/.
set -euo pipefail
. "$(dirname "$0")/art.sh"
art_draw shell-art shell
for f in login_bk login_logo mainwindow_logo username_label password_label warning remember_pw_checked \
         remember_pw_unchecked connected disconnected adsorption_normal adsorption_hover; do
  cp "$tmp/$f.png" "$out/$f.png"
done
cp "$tmp/sound.wav" "$out/sound.wav"
art_gif connecting 10 1
