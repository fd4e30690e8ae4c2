# Sourced by the *-art.sh scripts, which regenerate one resource folder each.
#   art_draw <program> <folder>  builds <program>.cpp beside this file (with
#                                ArtCanvas.h) and runs it; its pictures are in
#                                $tmp (removed on exit), and $out is
#                                clientapp/resources/<folder>.
#   art_gif <frames> <rate> <transparent 0|1>
#                                joins $tmp/<frames>_<n>.png into $out/<frames>.gif.
art_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

art_draw() {
  out="$art_here/../../clientapp/resources/$2"
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  # shellcheck disable=SC2046
  g++ -std=c++17 -fPIC -I"$art_here" "$art_here/$1.cpp" $(pkg-config --cflags --libs Qt5Gui) -o "$tmp/$1"
  QT_QPA_PLATFORM=offscreen "$tmp/$1" "$tmp"
  mkdir -p "$out"
}

art_gif() {
  ffmpeg -loglevel error -y -framerate "$2" -i "$tmp/$1_%d.png" \
    -filter_complex "[0:v]split[a][b];[a]palettegen=reserve_transparent=$3[p];[b][p]paletteuse" \
    -loop 0 "$out/$1.gif"
}
