#!/usr/bin/env bash
# An album protected from the command line: the file holds nothing of the album in the clear,
# opens only with its password (a wrong one and none are refused with their messages), keeps
# its pages, is recognised by leafdb and the thumbnailer as protected, travels encrypted in
# an exported program, and is an ordinary album again after unprotect.
#   protect_test.sh FOLIVO_CLI LEAFDB THUMBNAILER SAMPLE_ALBUM WORK_DIR
set -u
cli=$1 leafdb=$2 thumbnailer=$3 sample=$4 work=$5
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }
unset FOLIVO_ALBUM_PASSWORD FOLIVO_ALBUM_NEW_PASSWORD
album=$work/album.fvl
cp "$sample" "$album"
cp -r "$(dirname "$sample")"/. "$work/" 2>/dev/null || true
before=$("$cli" info "$album") || fail "the sample album does not open: $before"

out=$(setsid -w env FOLIVO_ALBUM_PASSWORD='Sésame 7' "$cli" protect "$album" 2>&1 </dev/null) \
    || fail "protect failed: $out"
[ "$(head -c 16 "$album")" = "Folivo protected" ] || fail "the protected album has no header of its own"
for secret in LeafDB INFO PAGECOUNT "$(basename "$sample" .fvl)" .jpg; do
    grep -a -q -F -- "$secret" "$album" && fail "'$secret' can be read in the protected album"
done

check() { # expected-status expected-text command...
    local status=$1 text=$2; shift 2
    local got rc
    got=$(setsid -w "$@" 2>&1 </dev/null); rc=$?
    [ "$rc" = "$status" ] || fail "$* ended with $rc, not $status: $got"
    printf '%s' "$got" | grep -q -F -- "$text" || fail "$*: no '$text' in: $got"
}
check 1 "Must enter the password!" "$cli" info "$album"
check 1 "The password is wrong." env FOLIVO_ALBUM_PASSWORD=sesame "$cli" info "$album"
after=$(setsid -w env FOLIVO_ALBUM_PASSWORD='Sésame 7' "$cli" info "$album" </dev/null) \
    || fail "the right password does not open it"
[ "$(printf '%s' "$after" | grep -c '^Page')" = "$(printf '%s' "$before" | grep -c '^Page')" ] \
    || fail "the pages differ after protect: $after"
check 1 "is a protected Folivo album" "$leafdb" dump "$album"
"$thumbnailer" -s 128 "$album" "$work/cover.png" 2>/dev/null
[ -f "$work/cover.png" ] && [ "$(head -c 8 "$work/cover.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] \
    || fail "the thumbnailer drew nothing for a protected album"

# The exported program carries the album encrypted and asks its password: the environment's
# answer alone, so a wrong one ends it at once.
check 0 "" env FOLIVO_ALBUM_PASSWORD='Sésame 7' "$cli" export-exe "$album" -o "$work/Album"
# The album is what follows the player (FVPlayer.tpl beside folivo-cli) in the program.
player_size=$(stat -c %s "$(dirname "$cli")/FVPlayer.tpl") || fail "no player template"
tail -c +$((player_size + 1)) "$work/Album" > "$work/appended"
for secret in LeafDB PAGECOUNT "$(basename "$sample" .fvl)" .jpg; do
    grep -a -q -F -- "$secret" "$work/appended" && fail "'$secret' can be read in the exported program"
done
check 0 "" env FOLIVO_QUIT_AFTER_START=1 FOLIVO_ALBUM_PASSWORD='Sésame 7' "$work/Album"
check 1 "The password is wrong." env FOLIVO_QUIT_AFTER_START=1 FOLIVO_ALBUM_PASSWORD=sesame "$work/Album"

# A byte changed in a chunk: damaged, not a wrong password.
cp "$album" "$work/damaged.fvl"
printf 'X' | dd of="$work/damaged.fvl" bs=1 seek=9000 conv=notrunc status=none
check 1 "is damaged" env FOLIVO_ALBUM_PASSWORD='Sésame 7' "$cli" info "$work/damaged.fvl"

check 0 "Unprotected" env FOLIVO_ALBUM_PASSWORD='Sésame 7' "$cli" unprotect "$album"
[ "$(head -c 6 "$album")" = LeafDB ] || fail "unprotect left no ordinary album"
"$cli" info "$album" >/dev/null 2>&1 </dev/null || fail "the unprotected album asks a password"
"$leafdb" info "$album" >/dev/null || fail "leafdb cannot read the unprotected album"
echo "PASS"
