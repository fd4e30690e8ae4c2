#!/usr/bin/env bash
# Regenerates the live videos' artwork into clientapp/resources/liveview/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../clientapp/resources/liveview"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -fPIC "$here/liveview-art.cpp" $(pkg-config --cflags --libs Qt5Gui) -o "$tmp/liveview-art"
QT_QPA_PLATFORM=offscreen "$tmp/liveview-art" "$tmp"
mkdir -p "$out"
cp "$tmp/camera_bk_small.png" "$out/camera_bk_small.png"
