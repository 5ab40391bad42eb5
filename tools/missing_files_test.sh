#!/usr/bin/env bash
# An album whose picture was moved away: info lists it under "Missing files:" with its page,
# dump in its "missing" array, and render draws the placeholder with the file's name on it
# (two albums that differ only in the missing file's name render differently).
#   missing_files_test.sh FOLIVO_CLI PICTURE WORK_DIR
set -u
cli=$1 picture=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }

for name in a long_picture_name; do
    mkdir -p "$work/$name"
    cp "$picture" "$work/$name/$name.png"
    out=$("$cli" make "$work/$name.fvl" "$work/$name/$name.png" --no-contents 2>&1) \
        || fail "make failed: $out"
    rm "$work/$name/$name.png"
done

out=$("$cli" info "$work/a.fvl" 2>&1) || fail "info failed: $out"
printf '%s\n' "$out" | grep -q -x -F "Missing files:" || fail "info: no missing list in: $out"
printf '%s\n' "$out" | grep -q -x -F "  a.png  (Page 1)" || fail "info: a.png not listed in: $out"

out=$("$cli" dump "$work/a.fvl" 2>&1) || fail "dump failed: $out"
printf '%s' "$out" | grep -q -F "\"missing\":[{\"file\":\"a.png\",\"path\":\"$work/a/a.png\",\"page\":\"Page 1\",\"pageIndex\":1}]" \
    || fail "dump: no missing array in: $out"

for name in a long_picture_name; do
    out=$("$cli" render "$work/$name.fvl" --page 1 --size 600x400 -o "$work/$name.png" 2>&1) \
        || fail "render failed: $out"
done
cmp -s "$work/a.png" "$work/long_picture_name.png" \
    && fail "the placeholder does not show the missing file's name"

# With the picture back nothing is missing.
cp "$picture" "$work/a/a.png"
out=$("$cli" info "$work/a.fvl" 2>&1) || fail "info failed: $out"
printf '%s\n' "$out" | grep -q -F "Missing files:" && fail "info lists a present file: $out"
out=$("$cli" dump "$work/a.fvl" 2>&1) || fail "dump failed: $out"
printf '%s' "$out" | grep -q -F '"missing":[]' || fail "dump: missing is not empty: $out"
echo "ok"
