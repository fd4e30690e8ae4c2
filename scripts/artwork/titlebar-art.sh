#!/usr/bin/env bash
# Regenerates the title bar's artwork into clientapp/resources/titlebar/.
set -euo pipefail
. "$(dirname "$0")/art.sh"
art_draw titlebar-art titlebar
cp "$tmp"/*.png "$out/"
