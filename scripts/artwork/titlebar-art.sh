#!/usr/bin/env bash
# Regenerates the title bar's artwork into clientapp/resources/titlebar/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../clientapp/resources/titlebar"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -fPIC "$here/titlebar-art.cpp" $(pkg-config --cflags --libs Qt5Gui) -o "$tmp/titlebar-art"
QT_QPA_PLATFORM=offscreen "$tmp/titlebar-art" "$tmp"
mkdir -p "$out"
cp "$tmp"/*.png "$out/"
