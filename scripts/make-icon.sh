#!/usr/bin/env bash
# Draws the window icon resources/tolvex.png (ImageMagick).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
convert -size 128x128 gradient:'#3d8bfd-#1a4f9c' \
  \( -size 128x128 xc:black -fill white -draw 'roundrectangle 4,4 123,123 26,26' \) \
  -alpha off -compose CopyOpacity -composite \
  -compose Over \
  -fill none -stroke 'rgba(255,255,255,0.45)' -strokewidth 6 -draw 'arc 20,20 108,108 200,340' \
  -stroke none -fill white -draw 'roundrectangle 30,40 98,56 6,6' \
  -draw 'roundrectangle 56,40 72,102 6,6' \
  -depth 8 -define png:color-type=6 "$root/resources/tolvex.png"
