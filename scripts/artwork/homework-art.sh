#!/usr/bin/env bash
# Regenerates the homework tab's artwork into clientapp/resources/homework/.
set -euo pipefail
. "$(dirname "$0")/art.sh"
art_draw homework-art homework
cp "$tmp"/*.png "$out/"
