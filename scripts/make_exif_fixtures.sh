#!/usr/bin/env bash
# Writes the EXIF test files of resources/exif_reader_test.cpp into resources/testdata/exif/:
# one small photo whose block exiftool writes in each byte order, so the reader is checked
# against a writer other than the test's own block builder. Run once by hand when the set
# changes; the tests only read the committed files.
#   needs: ImageMagick 6 (convert), exiftool (libimage-exiftool-perl)
#
# Both files carry the same fields: texts in the first directory, dates and a UTF-16 user
# comment (exiftool's "UNICODE" code, in the block's byte order) in the EXIF sub-directory,
# and orientation 8, so a decode that applies it turns the 24 x 16 picture to 16 x 24.
set -euo pipefail
cd "$(dirname "$0")/.."
out=resources/testdata/exif
mkdir -p "$out"
rm -f "$out"/*.jpg

base=$(mktemp --suffix=.jpg)
trap 'rm -f "$base"' EXIT
convert -size 24x16 gradient:red-blue "$base"
for order in II MM; do
    file="$out/exiftool_${order}.jpg"
    cp "$base" "$file"
    chmod 644 "$file"
    exiftool -q -overwrite_original -ExifByteOrder="$order" \
        -Make="Nikon Corporation" -Model="NIKON D750" -Orientation#=8 \
        -ModifyDate="2023:07:14 18:30:05" -DateTimeOriginal="2023:07:14 18:29:59" \
        -CreateDate="2023:07:14 18:30:00" -Copyright="Ana Lima" \
        -ImageDescription="Harbour at dusk" -UserComment="Fête au lac ☀" "$file"
done
