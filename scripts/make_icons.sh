#!/usr/bin/env bash
# Draws the PNG sizes of the icons in data/desktop/icons/ from their SVG sources. The PNGs are
# committed; run this after changing an SVG (rsvg-convert: package librsvg2-bin, installed by
# scripts/deps.sh).
set -euo pipefail
cd "$(dirname "$0")/../data/desktop/icons"
for svg in org.folivo.Folivo.svg application-x-folivo-album.svg; do
    for size in 16 24 32 48 64 128 256; do
        mkdir -p "hicolor/${size}x${size}"
        rsvg-convert -w "$size" -h "$size" "$svg" -o "hicolor/${size}x${size}/${svg%.svg}.png"
    done
done
