#!/usr/bin/env bash
# folivo-cli make lists a folder's pictures in the quick wizard's natural order: IMG_2 before
# IMG_10, case ignored, leading zeros ignored, a name without a number by its letters.
#   make_order_test.sh FOLIVO_CLI PICTURE WORK_DIR
set -u
cli=$1 picture=$2 work=$3
rm -rf "$work" && mkdir -p "$work/pictures"
fail() { echo "FAIL: $*"; exit 1; }

order=(beach.png IMG_1.png img_2.png IMG_003.png IMG_10.png Zoo.png)
for name in IMG_10.png Zoo.png IMG_003.png beach.png img_2.png IMG_1.png; do
    cp "$picture" "$work/pictures/$name"
done
out=$("$cli" make "$work/album.fvl" "$work/pictures" --no-contents 2>&1) \
    || fail "make failed: $out"
out=$("$cli" dump "$work/album.fvl" 2>&1) || fail "dump failed: $out"
names=$(printf '%s' "$out" | grep -o '"name":"[^"]*\.png"' | sed 's/"name":"\(.*\)"/\1/' \
    | tr '\n' ' ')
[ "$names" = "${order[*]} " ] || fail "pages in the order: $names (wanted: ${order[*]})"
echo "ok"
