#!/usr/bin/env bash
# An album protected from the command line: the file holds nothing of the album in the clear,
# opens only with its password (a wrong one and none are refused with their messages), keeps
# its pages, is recognised by leafdb and the thumbnailer as protected and by the desktop's
# file types (MIME_XML, through GIO) as an album, travels encrypted in an exported program,
# and is an ordinary album again after unprotect.
#   protect_test.sh FOLIVO_CLI LEAFDB THUMBNAILER SAMPLE_ALBUM WORK_DIR MIME_XML
set -u
cli=$1 leafdb=$2 thumbnailer=$3 sample=$4 work=$5 mime_xml=$6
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

# The thumbnail of a protected album, whole or cut after its header, is the album icon exactly
# as for an older album that only carries a password: square (a cover is not), not blank.
for program in pngtopnm ppmhist gio update-mime-database; do
    command -v "$program" >/dev/null || fail "$program is missing (scripts/deps.sh installs it)"
done
source "$(dirname "$0")/hand_made_album.sh"
make_album "$leafdb" "$work/older.fvl" '{56805784-1F0D-4CA1-B46C-9B25F1418A10}' "" "" \
    || fail "cannot write the older album"
printf '{"NAME":"PASSWORD","VALUE":"Sésame 7"}\n' | "$leafdb" insert "$work/older.fvl" INFO \
    >/dev/null || fail "cannot give the older album a password"
"$thumbnailer" -s 128 "$work/older.fvl" "$work/icon.png" || fail "no thumbnail of the older album"
file "$work/icon.png" | grep -q "PNG image data, 128 x 128" \
    || fail "the older album's thumbnail is no album icon: $(file "$work/icon.png")"
[ "$(pngtopnm "$work/icon.png" | ppmhist -noheader | wc -l)" -gt 16 ] \
    || fail "the album icon is blank"
head -c 16 "$album" > "$work/header-only.fvl"
head -c 5000 "$album" > "$work/cut.fvl"
for protected in "$album" "$work/header-only.fvl" "$work/cut.fvl"; do
    rm -f "$work/cover.png"
    "$thumbnailer" -s 128 "$protected" "$work/cover.png" || fail "$protected: no thumbnail"
    cmp -s "$work/cover.png" "$work/icon.png" || fail "$protected: its thumbnail is not the album icon"
done

# The desktop's file types: a protected album is an album without its extension too, where
# nothing else would know it.
# Only Folivo's types are in sight: a copy installed on this machine cannot stand in.
mkdir -p "$work/xdg/mime/packages" "$work/xdg-home" "$work/xdg-none"
cp "$mime_xml" "$work/xdg/mime/packages/"
out=$(update-mime-database "$work/xdg/mime" 2>&1) || fail "the file types do not compile: $out"
cp "$album" "$work/renamed"
type_of() { # FILE DATA_DIR: the content type GIO gives FILE
    XDG_DATA_HOME="$work/xdg-home" XDG_DATA_DIRS="$2" \
        gio info -a standard::content-type "$1" 2>/dev/null | sed -n 's/.*content-type: //p'
}
[ "$(type_of "$work/renamed" "$work/xdg-none")" != application/x-folivo-album ] \
    || fail "the album type is known without Folivo's file types"
for file in "$album" "$work/renamed" "$work/header-only.fvl"; do
    type=$(type_of "$file" "$work/xdg")
    [ "$type" = application/x-folivo-album ] || fail "$file is taken for $type"
done

# The exported program carries the album encrypted and asks its password: the environment's
# answer alone, so a wrong one ends it at once.
check 0 "" env FOLIVO_ALBUM_PASSWORD='Sésame 7' "$cli" export-exe "$album" -o "$work/Album"
# The album is the N bytes before the program's last 8, which hold N.
length=$(tail -c 8 "$work/Album" | od -An -t d8 | tr -d ' ')
tail -c $((length + 8)) "$work/Album" | head -c "$length" > "$work/appended"
[ "$(stat -c %s "$work/appended")" -gt 1000 ] || fail "no album at the end of the program"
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
