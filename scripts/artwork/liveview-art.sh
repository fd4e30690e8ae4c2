#!/usr/bin/env bash
# Regenerates the live videos' artwork into clientapp/resources/liveview/.
set -euo pipefail
. "$(dirname "$0")/art.sh"
art_draw liveview-art liveview
cp "$tmp/camera_bk_small.png" "$tmp/camera_bk_big.png" "$out/"
