#!/usr/bin/env bash
# Contact sheets of every picture, one per group, into /tmp/art_preview/ (see preview.sh).
set -euo pipefail
cd "$(dirname "$0")/../../assets/pictures"
here=../../tools/art
"$here"/preview.sh group1_quenby 0.55 quenby/*.svg ui/*.svg common/*.svg
"$here"/preview.sh group2_tavrel 0.55 tavrel/*.svg common/*.svg
"$here"/preview.sh group3_menus 0.4 menus/*.svg
