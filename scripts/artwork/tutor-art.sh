#!/usr/bin/env bash
# Regenerates the full-time tutor pages' artwork into clientapp/resources/tutor/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../clientapp/resources/tutor"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -fPIC "$here/tutor-art.cpp" $(pkg-config --cflags --libs Qt5Gui) -o "$tmp/tutor-art"
QT_QPA_PLATFORM=offscreen "$tmp/tutor-art" "$tmp"
mkdir -p "$out"
for f in homepage_label free_app_label appointment_label kefu app_course pre_page next_page \
         teacher_head ok down_arrow; do
  cp "$tmp/$f.png" "$out/$f.png"
done
