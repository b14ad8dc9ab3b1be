#!/usr/bin/env bash
# Renders pictures with the game's own SVG loader and lays them out on a contact sheet.
#   tools/art/preview.sh NAME SCALE file.svg...   ->  /tmp/art_preview/NAME.png
# Each tile shows the picture on the warm background with its file name underneath.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
name="$1"
scale="$2"
shift 2
bin=/tmp/art_preview/svg_preview
mkdir -p /tmp/art_preview/"$name"
if [[ ! -x "$bin" || "$here/svg_preview.cpp" -nt "$bin" ]]; then
    g++ -std=c++20 -O1 "$here/svg_preview.cpp" $(sdl2-config --cflags --libs) -lSDL2_image -o "$bin"
fi
rm -f /tmp/art_preview/"$name"/*.png
"$bin" "$scale" /tmp/art_preview/"$name" "$@"
tiles=()
for f in "$@"; do
    b="${f%.svg}"
    while [[ "$b" == ./* || "$b" == ../* ]]; do b="${b#*/}"; done
    b="${b//\//-}"
    tiles+=(-label "$b" /tmp/art_preview/"$name"/"$b".png)
done
montage -background '#FFF4E0' -fill '#3B2F4A' -pointsize 13 "${tiles[@]}" \
    -tile 6x -geometry '260x260>+12+12' /tmp/art_preview/"$name".png
echo /tmp/art_preview/"$name".png
