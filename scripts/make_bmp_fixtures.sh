#!/usr/bin/env bash
# Writes the bitmap test files of resources/bmp_codec_test.cpp into resources/testdata/bmp/:
# three small reference pictures and the bitmap variants other programs write from them.
# Run once by hand when the set changes; the tests only read the committed files.
#   needs: python3, ImageMagick 6 (convert), netpbm (ppmtobmp)
#
# The references are 13 x 7, so every row of every variant needs padding, and use only
# colours that survive the variants exactly: at most 16 of them (4-bit palettes), and
# channel values that 5- and 6-bit BITFIELDS hold without loss (red and blue 0, 132, 255;
# green 0, 130, 255). The 16-bit variants are compared with that in mind.
set -euo pipefail
cd "$(dirname "$0")/.."
out=resources/testdata/bmp
mkdir -p "$out"
rm -f "$out"/*.bmp "$out"/*.ppm "$out"/*.pam "$out"/*.png

python3 - "$out" <<'EOF'
import sys
out = sys.argv[1]
W, H = 13, 7
colours = [(0, 0, 0), (255, 255, 255), (255, 0, 0), (0, 255, 0), (0, 0, 255),
           (255, 255, 0), (0, 255, 255), (255, 0, 255), (132, 0, 0), (0, 130, 0),
           (0, 0, 132), (132, 130, 132), (255, 130, 0), (132, 0, 255), (0, 130, 255),
           (255, 130, 132)]
assert len(colours) == 16
def ppm(name, pixel):
    rows = bytes(c for y in range(H) for x in range(W) for c in pixel(x, y))
    open(f"{out}/{name}", "wb").write(b"P6\n%d %d\n255\n" % (W, H) + rows)
# Every row and every column differs, so a flip or a shift shows.
ppm("reference.ppm", lambda x, y: colours[(3 * x + 5 * y) % 16])
# Two colours, neither black nor white, so the 1-bit variants must use their palette.
ppm("reference_two.ppm",
    lambda x, y: (0, 0, 132) if (x + 2 * y) % 3 == 0 or x == y else (255, 255, 0))
# Alpha that varies: transparent, half, opaque.
alphas = (0, 64, 128, 255)
rows = bytes(c for y in range(H) for x in range(W)
             for c in colours[(3 * x + 5 * y) % 16] + (alphas[(x + y) % 4],))
open(f"{out}/reference_alpha.pam", "wb").write(
    b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % (W, H) + rows)
EOF

ref=$out/reference.ppm
two=$out/reference_two.ppm
alpha=$out/reference_alpha.pam

# ImageMagick: 40-byte header (bmp3), the OS/2 12-byte header (bmp2), v4/v5 headers (bmp4),
# palettes, RLE8, and the 16- and 32-bit BITFIELDS layouts.
convert "$ref" -define bmp:format=bmp3 -type truecolor "$out/im_rgb24_v3.bmp"
convert "$ref" -define bmp:format=bmp2 -type truecolor "$out/im_rgb24_os2.bmp"
convert "$ref" -define bmp:format=bmp4 -type truecolor "$out/im_rgb24_v5.bmp"
convert "$ref" -define bmp:format=bmp3 -type palette "$out/im_pal_v3.bmp"
convert "$ref" -define bmp:format=bmp2 -type palette "$out/im_pal_os2.bmp"
# Its RLE8 rows run on into the row's padding (16 pixels for 13), which readers drop.
convert "$ref" -define bmp:format=bmp3 -type palette -depth 8 -compress RLE "$out/im_rle8.bmp"
convert "$ref" -type palette -compress RLE "$out/im_rle8_v5.bmp"
convert "$two" -define bmp:format=bmp3 -type palette "$out/im_two_v3.bmp"
convert "$ref" -define bmp:subtype=RGB565 "$out/im_rgb565.bmp"
convert "$ref" -define bmp:subtype=RGB555 "$out/im_rgb555.bmp"
convert "$alpha" -define bmp:subtype=ARGB4444 "$out/im_argb4444.bmp"
convert "$alpha" -define bmp:format=bmp4 "$out/im_argb32_v5.bmp"
convert "$ref" -define bmp:format=bmp4 -type truecoloralpha "$out/im_opaque32_v5.bmp"

# netpbm: its own writer for the Windows and OS/2 headers at each palette depth.
for bpp in 4 8 24; do
    ppmtobmp -windows -bpp "$bpp" "$ref" >"$out/pbm_windows_$bpp.bmp"
    ppmtobmp -os2 -bpp "$bpp" "$ref" >"$out/pbm_os2_$bpp.bmp"
done
ppmtobmp -windows -bpp 1 "$two" >"$out/pbm_windows_1.bmp"
ppmtobmp -os2 -bpp 1 "$two" >"$out/pbm_os2_1.bmp"

# No writer at hand stores rows top-down (a negative height), so the script turns written
# files over: height negated, rows reversed, nothing else changed.
python3 - "$out" <<'EOF'
import struct, sys
out = sys.argv[1]
for src, dst in (("im_rgb24_v3", "topdown_rgb24"), ("pbm_windows_8", "topdown_pal8"),
                 ("im_argb32_v5", "topdown_argb32")):
    data = bytearray(open(f"{out}/{src}.bmp", "rb").read())
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    assert height > 0
    stride = (width * bits + 31) // 32 * 4
    rows = [data[offset + i * stride: offset + (i + 1) * stride] for i in range(height)]
    data[offset: offset + stride * height] = b"".join(reversed(rows))
    struct.pack_into("<i", data, 22, -height)
    open(f"{out}/{dst}.bmp", "wb").write(data)
EOF

# The alpha reference as PNG, which the tests read with Qt.
convert "$alpha" "$out/reference_alpha.png"
rm "$alpha"
ls -l "$out"
