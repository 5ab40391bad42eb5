#!/usr/bin/env bash
# The thumbnailer on a good album, then on damaged and hostile ones: a good album gives a PNG
# of the asked height; every damaged one ends within the time limit with a non-zero status
# and nothing at the output path.
#   thumbnailer_test.sh THUMBNAILER SAMPLE_ALBUM WORK_DIR
set -u
thumbnailer=$1 sample=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }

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
# Usage errors: status 2.
"$thumbnailer" -s 0 "$sample" "$work/x.png" 2>/dev/null; [ $? -eq 2 ] || fail "size 0 accepted"
"$thumbnailer" "$sample" 2>/dev/null; [ $? -eq 2 ] || fail "missing arguments accepted"
echo "thumbnailer: good album drawn, $n damaged files refused or drawn in time"
