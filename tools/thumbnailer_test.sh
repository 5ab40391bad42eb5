#!/usr/bin/env bash
# The thumbnailer on a good album, then on damaged and hostile ones: a good album gives a PNG
# of the asked height; every damaged one ends within the time limit with a non-zero status
# and nothing at the output path. Then on albums written by hand (hand_made_album.sh):
# - pictures are read by Folivo's JPEG and bitmap readers and Qt's built-in PNG reader only:
#   a GIF, a PNG named .bmp and a bitmap named .png are drawn as placeholders, exactly like
#   missing pictures, and no Qt image-format plug-in is ever loaded;
# - in a sandbox that hides the pictures and the user's own themes (a mount namespace when
#   the system allows one, else the pictures moved away), the cover is still drawn: theme
#   (the default one for a theme out of sight), note and placeholders;
# - with MEMORY_LIMIT 1 (a build without sanitizers, which switch the limit off), a cover
#   picture whose decoding needs more memory than the limit is drawn as a placeholder, and
#   the thumbnailer's peak memory (GNU time) stays under the limit.
#   thumbnailer_test.sh THUMBNAILER SAMPLE_ALBUM WORK_DIR LEAFDB MEMORY_LIMIT
set -u
thumbnailer=$1 sample=$2 work=$3 leafdb=$4 memory_limit=$5
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }
source=$(cd "$(dirname "$0")/.." && pwd)
source "$source/tools/hand_made_album.sh"

"$thumbnailer" -s 256 "$sample" "$work/cover.png" || fail "the sample album gave no thumbnail"
file "$work/cover.png" | grep -q "PNG image data, 201 x 256" \
    || fail "unexpected picture: $(file "$work/cover.png")"
"$thumbnailer" -s 128 "file://$(realpath "$sample")" "$work/cover-url.png" || fail "a file:// address failed"
ls "$work"/cover*.png.* >/dev/null 2>&1 && fail "a temporary file was left behind"

# Damaged copies: cut at many lengths, bytes overwritten in the header and the body, files
# that are not albums at all.
size=$(stat -c %s "$sample")
n=0
for cut in 0 1 7 64 512 1000 4096 $((size / 3)) $((size / 2)) $((size - 100)) $((size - 1)); do
    [ "$cut" -lt "$size" ] || continue
    head -c "$cut" "$sample" > "$work/damaged_$n.fvl"
    n=$((n + 1))
done
for offset in 8 16 40 100 300 1000 5000 $((size / 2)) $((size - 200)); do
    [ "$offset" -lt "$size" ] || continue
    cp "$sample" "$work/damaged_$n.fvl"
    printf '\xff\xff\xff\xff\x7f\x00\x00\x80' | dd of="$work/damaged_$n.fvl" bs=1 \
        seek="$offset" conv=notrunc status=none
    n=$((n + 1))
done
head -c 20000 /dev/urandom > "$work/damaged_$n.fvl"
printf 'LeafDB\0' > "$work/damaged_$((n + 1)).fvl"
cp "$thumbnailer" "$work/damaged_$((n + 2)).fvl"
mkdir -p "$work/damaged_$((n + 3)).fvl" # a folder with an album's name
n=$((n + 4))

for album in "$work"/damaged_*.fvl; do
    out="$work/out.png"
    rm -f "$out"
    start=$(date +%s%N)
    timeout 20 "$thumbnailer" -s 128 "$album" "$out" 2>/dev/null
    status=$?
    elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
    [ $status -ne 124 ] || fail "$album: still running after 20 s"
    [ $elapsed -le 8000 ] || fail "$album: took $elapsed ms"
    if [ $status -eq 0 ]; then
        # A cut or a changed byte that spares everything the cover needs may still draw it.
        file "$out" | grep -q "PNG image data" || fail "$album: status 0 without a picture"
    else
        [ ! -e "$out" ] || fail "$album: status $status but $out exists"
    fi
    ls "$work"/out.png.* >/dev/null 2>&1 && fail "$album: a temporary file was left behind"
done
# ---- albums written by hand ------------------------------------------------------------------
classic='{56805784-1F0D-4CA1-B46C-9B25F1418A10}'
pictures=$work/pictures
mkdir -p "$pictures"
cp "$source/fuzz/corpus/exif/camera_ii.jpg" "$pictures/photo.jpg"
cp "$source/resources/testdata/bmp/im_rgb24_v3.bmp" "$pictures/bitmap.bmp"
cp "$(dirname "$sample")/picture1.png" "$pictures/picture.png"
cp "$pictures/picture.png" "$pictures/png-named.bmp"
cp "$pictures/bitmap.bmp" "$pictures/bitmap-named.png"
printf 'GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;' \
    > "$pictures/picture.gif"
thumb() { # ALBUM OUT [env...]: a 256 pixel thumbnail, status 0 and a PNG required
    local album=$1 out=$2
    shift 2
    env "$@" "$thumbnailer" -s 256 "$album" "$out" 2> "$work/thumb-error.txt" \
        || { cat "$work/thumb-error.txt"; fail "no thumbnail of $album"; }
    file "$out" | grep -q "PNG image data, 201 x 256" || fail "$out: $(file "$out")"
}
album() { # FILE THEME PICTURE...: a hand-made album without sounds
    local file=$1 theme=$2
    shift 2
    make_album "$leafdb" "$file" "$theme" "" "" "$@" || fail "cannot write $file"
}

# Folivo's own readers, and nothing else.
album "$work/readable.fvl" "$classic" "$pictures/photo.jpg" "$pictures/bitmap.bmp" \
    "$pictures/picture.png"
album "$work/foreign.fvl" "$classic" "$pictures/picture.gif" "$pictures/png-named.bmp" \
    "$pictures/bitmap-named.png"
album "$work/missing.fvl" "$classic" "$work/none/picture.gif" "$work/none/png-named.bmp" \
    "$work/none/bitmap-named.png" # the same names: a placeholder shows its file name
thumb "$work/readable.fvl" "$work/readable.png" LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld"
if grep -h "imageformats/" "$work"/ld.* 2>/dev/null | grep -q "file="; then
    fail "the thumbnailer loaded Qt image plug-ins: $(grep -ho '/[^ ]*imageformats/[^ ]*\.so' \
        "$work"/ld.* | sort -u | tr '\n' ' ')"
fi
thumb "$work/foreign.fvl" "$work/foreign.png"
thumb "$work/missing.fvl" "$work/missing.png"
cmp -s "$work/foreign.png" "$work/missing.png" \
    || fail "a GIF, a PNG named .bmp or a bitmap named .png was read (they must be placeholders)"
cmp -s "$work/readable.png" "$work/missing.png" && fail "the JPEG, bitmap and PNG were not read"

# Only the album file readable: the pictures and the user's themes out of sight.
album "$work/sandboxed.fvl" '{0BADBADB-0000-4000-8000-00000000F011}' "$pictures/photo.jpg" \
    "$pictures/bitmap.bmp" "$pictures/picture.png"
album "$work/expected.fvl" "$classic" "$work/none/photo.jpg" "$work/none/bitmap.bmp" \
    "$work/none/picture.png"
thumb "$work/expected.fvl" "$work/expected.png"
mkdir -p "$work/home"
if unshare -rm true 2>/dev/null; then
    # sh -c SCRIPT PICTURES HOME COMMAND...: $0 and $1 hidden, then COMMAND run.
    sandbox=(unshare -rm sh -c 'mount -t tmpfs none "$0" && mount -t tmpfs none "$1" &&
        shift && exec "$@"' "$pictures" "$work/home")
    thumb "$work/sandboxed.fvl" "$work/sandboxed.png" HOME="$work/home" "${sandbox[@]}"
else
    echo "(no mount namespace here: the pictures are moved away instead)"
    mv "$pictures" "$work/pictures-away"
    thumb "$work/sandboxed.fvl" "$work/sandboxed.png" HOME="$work/home"
    mv "$work/pictures-away" "$pictures"
fi
cmp -s "$work/sandboxed.png" "$work/expected.png" \
    || fail "in the sandbox the cover is not the default theme, the note and placeholders"
thumb "$work/sandboxed.fvl" "$work/unsandboxed.png"
cmp -s "$work/unsandboxed.png" "$work/expected.png" && fail "the sandbox hid nothing"

# A cover picture too large for the memory limit: a run-length bitmap of 9000 x 8192 pixels,
# 650 KB on disk, 295 MB once decoded by Folivo's bitmap reader (no limit of Qt's applies).
le32() { # a 32-bit little-endian number as printf escapes
    printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) \
        $((($1 >> 16) & 255)) $((($1 >> 24) & 255))
}
huge_bitmap() { # FILE: two colours, every row 35 runs of 255 pixels and one of 75
    local file=$1 width=9000 height=8192 i
    printf "$(printf '\\xff\\x01%.0s' $(seq 35))\\x4b\\x01\\x00\\x00" > "$file.row"
    for i in $(seq 13); do cat "$file.row" "$file.row" > "$file.rows" && mv "$file.rows" "$file.row"; done
    local data=$(($(stat -c %s "$file.row") + 2))
    {
        printf "BM$(le32 $((62 + data)))$(le32 0)$(le32 62)"
        printf "$(le32 40)$(le32 $width)$(le32 $height)\\x01\\x00\\x08\\x00$(le32 1)$(le32 $data)"
        printf "$(le32 2835)$(le32 2835)$(le32 2)$(le32 0)"
        printf '\x00\x00\x00\x00\xc0\xa0\x80\x00'
        cat "$file.row"
        printf '\x00\x01'
    } > "$file"
    rm -f "$file.row"
}
if [ "$memory_limit" = 1 ]; then
    huge_bitmap "$pictures/huge.bmp"
    album "$work/huge.fvl" "$classic" "$pictures/huge.bmp"
    album "$work/huge-expected.fvl" "$classic" "$work/none/huge.bmp"
    thumb "$work/huge-expected.fvl" "$work/huge-expected.png"
    [ -x /usr/bin/time ] || fail "GNU time is missing (scripts/deps.sh installs it)"
    thumb "$work/huge.fvl" "$work/huge.png" /usr/bin/time -f %M -o "$work/peak.txt"
    peak=$(tail -n 1 "$work/peak.txt")
    [ "$peak" -lt $((256 * 1024)) ] || fail "the thumbnailer peaked at $((peak / 1024)) MiB"
    echo "huge cover picture: drawn as a placeholder, peak memory $((peak / 1024)) MiB"
    cmp -s "$work/huge.png" "$work/huge-expected.png" \
        || fail "the huge picture was decoded in spite of the memory limit"
fi

# Usage errors: status 2.
"$thumbnailer" -s 0 "$sample" "$work/x.png" 2>/dev/null; [ $? -eq 2 ] || fail "size 0 accepted"
"$thumbnailer" "$sample" 2>/dev/null; [ $? -eq 2 ] || fail "missing arguments accepted"
echo "thumbnailer: good album drawn, $n damaged files refused or drawn in time"
