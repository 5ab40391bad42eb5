#!/bin/bash
# Gathers the portable player's runtime into a staging folder (a build step; the build then
# packs it with folivo-runtime-pack):
#
#   portable/make_runtime.sh PLAYER STAGING
#
#   bin/FVPlayer            the player, stripped
#   lib/                    every library it and its Qt plug-ins load, by soname, with the C
#                           library and its loader (ld-linux-x86-64.so.2): the bundle runs on
#                           an older or newer C library than the reader's
#   plugins/                Qt's X11, Wayland and offscreen platforms, the Wayland shells and
#                           decorations, JPEG/GIF/ICO readers, compose-key input
#   fonts/, etc/fonts/      DejaVu (and Droid Sans Fallback for Chinese and Japanese) with a
#                           font configuration that also finds the reader's own fonts
#   translations/           Qt's own texts in the languages the player speaks
#   licenses/               the copyright and licence file of every package a file comes from
#
# Everything comes from this machine's Debian packages (scripts/deps.sh installs them).
set -euo pipefail

player=$1
staging=$2
here=$(cd "$(dirname "$0")" && pwd)
qt_plugins=/usr/lib/x86_64-linux-gnu/qt6/plugins
plugins=(
    platforms/libqxcb.so platforms/libqoffscreen.so platforms/libqwayland-generic.so
    wayland-shell-integration/libxdg-shell.so wayland-shell-integration/libwl-shell-plugin.so
    wayland-decoration-client/libbradient.so
    imageformats/libqjpeg.so imageformats/libqgif.so imageformats/libqico.so
    platforminputcontexts/libcomposeplatforminputcontextplugin.so
)
fonts=(
    /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf /usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf
    /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf
)
translations=(de es fr ja zh_CN)

rm -rf "$staging"
mkdir -p "$staging"/{bin,lib,fonts,etc/fonts,licenses,translations}
strip --strip-unneeded -o "$staging/bin/FVPlayer" "$player"

elves=("$player")
for p in "${plugins[@]}"; do
    mkdir -p "$staging/plugins/$(dirname "$p")"
    strip --strip-unneeded -o "$staging/plugins/$p" "$qt_plugins/$p"
    elves+=("$qt_plugins/$p")
done

# The libraries, by the name the loader asks for; the loader itself under its own name.
declare -A sources=()
while read -r name path; do
    sources[$name]=$path
done < <(for e in "${elves[@]}"; do
    ldd "$e" | awk '$2 == "=>" && $3 ~ /^\// {print $1, $3} $1 ~ /^\/.*ld-linux/ {n=$1; sub(/.*\//, "", n); print n, $1}'
done | sort -u)
for name in "${!sources[@]}"; do
    strip --strip-unneeded -o "$staging/lib/$name" "$(readlink -f "${sources[$name]}")" 2>/dev/null \
        || cp -L "${sources[$name]}" "$staging/lib/$name"
done
chmod 0755 "$staging/lib/ld-linux-x86-64.so.2"

# ICU's data library: Qt needs its collation, break rules, locale and core tables, not the
# names of currencies, time zones, languages, regions and units in every language, number
# spelling, transliteration or the legacy encodings' tables (20 of its 31 MB). A library of
# the same name and symbol carries what is left.
trim_icu() {
    local lib version dir
    lib=$(ls "$staging"/lib/libicudata.so.* 2>/dev/null | head -1)
    [ -n "$lib" ] || return 0
    version=${lib##*.so.}
    dir=$(mktemp -d)
    objcopy -O binary --only-section=.rodata "$lib" "$dir/icudt${version}l.dat"
    icupkg -l "$dir/icudt${version}l.dat" \
        | grep -E '^(curr|zone|lang|region|unit|rbnf|translit)/|\.cnv$' > "$dir/remove.txt"
    (cd "$dir" && icupkg -r remove.txt "icudt${version}l.dat" >/dev/null)
    cat > "$dir/data.s" <<ASM
    .section .rodata
    .globl icudt${version}_dat
    .type icudt${version}_dat, @object
    .balign 16
icudt${version}_dat:
    .incbin "$dir/icudt${version}l.dat"
    .size icudt${version}_dat, . - icudt${version}_dat
    .section .note.GNU-stack, "", @progbits
ASM
    gcc -shared -nostdlib -Wl,-soname,"libicudata.so.$version" -o "$lib" "$dir/data.s"
    rm -rf "$dir"
}
trim_icu

for f in "${fonts[@]}"; do
    cp "$f" "$staging/fonts/"
done
cp "$here/fonts.conf" "$staging/etc/fonts/fonts.conf"
for l in "${translations[@]}"; do
    cp "/usr/share/qt6/translations/qtbase_$l.qm" "$staging/translations/"
done

# The licences: the copyright file of each package a carried file comes from.
# The package that owns a file, under either name the merged /usr gives it; a file no
# package owns stops the build, as its licence could not be carried.
owner() {
    local path found
    for path in "$1" "${1#/usr}" "/usr$1"; do
        found=$(dpkg -S "$path" 2>/dev/null | head -1 | cut -d: -f1) || true
        [ -n "$found" ] && { echo "$found"; return 0; }
    done
    echo "make_runtime.sh: no Debian package owns $1; its licence cannot be carried" >&2
    return 1
}
{
    for name in "${!sources[@]}"; do owner "$(readlink -f "${sources[$name]}")"; done
    for p in "${plugins[@]}"; do owner "$qt_plugins/$p"; done
    for f in "${fonts[@]}"; do owner "$f"; done
    owner "/usr/share/qt6/translations/qtbase_de.qm"
} | sort -u > "$staging/licenses.list"
{
    echo "The libraries and fonts this program carries, by Debian package, with their licences."
    echo
    while read -r pkg; do
        [ -n "$pkg" ] || continue
        cp "/usr/share/doc/$pkg/copyright" "$staging/licenses/$pkg.txt"
        echo "$pkg $(dpkg-query -W -f='${Version}' "$pkg")"
    done < "$staging/licenses.list"
} > "$staging/licenses/README.txt"
rm "$staging/licenses.list"
