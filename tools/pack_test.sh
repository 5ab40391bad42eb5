#!/usr/bin/env bash
# Packing from the command line: an album packed on one computer opens with every picture on
# another (the album file alone, the pictures gone), renders the same pixels, lists what it
# carries, fits pictures on request, and unpacks into a folder (never
# through a link planted there) as an ordinary album again.
#   pack_test.sh FOLIVO_CLI WORK_DIR
set -u
cli=$1 work=$2
rm -rf "$work" && mkdir -p "$work/home" "$work/friend"
fail() { echo "FAIL: $*"; exit 1; }
unset FOLIVO_ALBUM_PASSWORD

# The sample album: four generated photos beside it, two of them cut out by masks.
out=$("$cli" sample "$work/home/album.fvl" 2>&1) || fail "sample failed: $out"
picture=$work/picture1.png
cp "$work/home/picture1.png" "$picture"
out=$("$cli" render "$work/home/album.fvl" --page 1 --size 600x400 -o "$work/before.png" 2>&1) \
    || fail "render failed: $out"

out=$("$cli" pack "$work/home/album.fvl" -o "$work/home/packed.fvl" 2>&1) || fail "pack failed: $out"
printf '%s' "$out" | grep -q -F "Packed 4 files" || fail "pack did not say what it packed: $out"
out=$("$cli" pack "$work/home/album.fvl" -o "$work/home/fitted.fvl" --fit 64 2>&1) \
    || fail "pack --fit failed: $out"
[ "$(stat -c %s "$work/home/fitted.fvl")" -lt "$(stat -c %s "$work/home/packed.fvl")" ] \
    || fail "fitted pictures did not make the album smaller"
check_usage() { "$cli" "$@" >/dev/null 2>&1; [ $? = 2 ] || fail "'$*' is not refused as a wrong command line"; }
check_usage pack "$work/home/album.fvl" --fit 0
check_usage pack
check_usage unpack "$work/home/album.fvl"

# Another computer: the album file alone. Pictures that were beside it are beside it still.
mv "$work/home/packed.fvl" "$work/friend/packed.fvl"
rm "$work/home/"picture*.png
out=$("$cli" info "$work/friend/packed.fvl" 2>&1) || fail "info failed: $out"
printf '%s' "$out" | grep -q "Missing files" && fail "a packed album misses files: $out"
printf '%s' "$out" | grep -q -F "Packed:   4 files" || fail "info does not say it is packed: $out"
out=$("$cli" dump "$work/friend/packed.fvl" 2>&1) || fail "dump failed: $out"
printf '%s' "$out" | grep -q -F "\"packed\":[\"$work/friend/picture1.png\"" \
    || fail "dump does not list the packed files: $out"
out=$("$cli" render "$work/friend/packed.fvl" --page 1 --size 600x400 -o "$work/after.png" 2>&1) \
    || fail "render of the packed album failed: $out"
cmp -s "$work/before.png" "$work/after.png" || fail "the packed album draws another page"

# Unpacked there: a link planted where a file would go is left alone.
mkdir -p "$work/friend/files"
echo "keep me" > "$work/victim"
ln -s "$work/victim" "$work/friend/files/picture1.png"
out=$("$cli" unpack "$work/friend/packed.fvl" "$work/friend/files" 2>&1) || fail "unpack failed: $out"
printf '%s' "$out" | grep -q -F "Wrote 4 files" || fail "unpack did not say what it wrote: $out"
[ "$(cat "$work/victim")" = "keep me" ] || fail "unpack wrote through a link"
cmp -s "$picture" "$work/friend/files/picture1 (2).png" || fail "the unpacked picture differs"
out=$("$cli" info "$work/friend/packed.fvl" 2>&1) || fail "info after unpack failed: $out"
printf '%s' "$out" | grep -q -e "Packed:" -e "Missing files" && fail "after unpack: $out"
out=$("$cli" render "$work/friend/packed.fvl" --page 1 --size 600x400 -o "$work/unpacked.png" 2>&1) \
    || fail "render after unpack failed: $out"
cmp -s "$work/before.png" "$work/unpacked.png" || fail "the unpacked album draws another page"
echo "pack and unpack passed"
