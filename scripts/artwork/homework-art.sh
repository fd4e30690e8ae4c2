#!/usr/bin/env bash
# Regenerates the homework tab's artwork into clientapp/resources/homework/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../clientapp/resources/homework"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -fPIC "$here/homework-art.cpp" $(pkg-config --cflags --libs Qt5Gui) -o "$tmp/homework-art"
QT_QPA_PLATFORM=offscreen "$tmp/homework-art" "$tmp"
mkdir -p "$out"
cp "$tmp"/*.png "$out/"
