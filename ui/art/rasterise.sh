#!/usr/bin/env bash
# Renders the page's pictograms from their SVG sources into ui/public (needs rsvg-convert from
# librsvg2-bin). The header's built-in hospital logo is the reception pictogram.
set -euo pipefail
cd "$(dirname "$0")"
out=../public
for name in resepsionis gwallet logo-mobilejkn logo-satset; do
  rsvg-convert -w 256 -h 256 "$name.svg" -o "$out/$name.png"
done
cp "$out/resepsionis.png" "$out/logo-hospital.png"
cp kiosk.svg "$out/kiosk.svg"
