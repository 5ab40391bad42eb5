#!/usr/bin/env bash
# Folivo as users get it. A Release build is installed into a temporary prefix, which is then
# made read-only and used by an unprivileged user: the editor through new -> insert -> save,
# an exe export and `folivo-cli make`, with nothing written into the prefix. The desktop
# files are validated, and the Debian package is built with CPack, checked by lintian,
# installed with apt-get (as root: CI), run (`folivo-cli demo`) and removed again. The
# installed thumbnailer goes through tools/thumbnailer_test.sh, memory limit included.
#   ./scripts/package_test.sh        (run by ./scripts/test after the unit tests)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
folivo_install_deps

build=${FOLIVO_PACKAGE_BUILD:-build-release}
folivo_configure "$build" -DCMAKE_BUILD_TYPE=Release -DFOLIVO_BUILD_TESTS=OFF \
    -DFOLIVO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

fail() { echo "package test FAILED: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

echo "== layout and desktop files"
for f in bin/folivo bin/folivo-cli bin/fvplayer bin/folivo-thumbnailer lib/folivo/Folivo \
    lib/folivo/folivo-scan lib/folivo/FVPlayer.tpl lib/folivo/libPixmend.so lib/folivo/themes/classic.fvt \
    lib/folivo/masks/config.ini lib/folivo/samples/sample.fvl \
    share/applications/org.folivo.Folivo.desktop share/mime/packages/org.folivo.Folivo.xml \
    share/thumbnailers/folivo.thumbnailer share/metainfo/org.folivo.Folivo.metainfo.xml \
    share/icons/hicolor/256x256/apps/org.folivo.Folivo.png \
    share/icons/hicolor/48x48/mimetypes/application-x-folivo-album.png \
    share/man/man1/folivo-cli.1.gz share/man/man1/leafdb.1.gz; do
    [ -e "$prefix/$f" ] || fail "$f is not installed"
done
[ ! -e "$prefix/lib/folivo/temps" ] || fail "temps/ is installed"
[ "$(readlink "$prefix/bin/folivo")" = ../lib/folivo/Folivo ] || fail "bin/folivo is no link"
desktop-file-validate "$prefix"/share/applications/*.desktop
appstreamcli validate --no-net "$prefix"/share/metainfo/org.folivo.Folivo.metainfo.xml
mkdir -p "$work/mime/packages"
cp "$prefix"/share/mime/packages/*.xml "$work/mime/packages/"
update-mime-database "$work/mime" || fail "the file types do not compile"
grep -q 'application/x-folivo-album' "$work/mime/magic" || fail "no magic rule for albums"

echo "== the read-only installed copy, used by an unprivileged user"
chmod -R a-w "$prefix"
home=$work/home
mkdir -p "$home"
as_user=(env)
if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$home"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups env)
fi
user() { "${as_user[@]}" HOME="$home" XDG_CONFIG_HOME="$home/.config" TMPDIR="$home" \
    QT_QPA_PLATFORM=offscreen "$@"; }
touch "$work/stamp"
user FOLIVO_SCRIPT_ACTIONS=Act_NewAlbum,Act_FlipToNext,Act_InsertPage_Left,Act_SaveAsAlbum \
    FOLIVO_SCRIPT_FILE="$home/new.fvl" "$prefix/bin/folivo" || fail "the editor script failed"
user "$prefix/bin/folivo-cli" info "$home/new.fvl" | grep -q "Pages: *5" \
    || fail "the saved album does not have the inserted page"
user "$prefix/bin/folivo-cli" export-exe "$home/new.fvl" -o "$home/album" \
    || fail "the exe export failed"
[ -x "$home/album" ] || fail "no exported album"
# It is a portable program: it unpacks its runtime into the user's cache and opens there.
user XDG_CACHE_HOME="$home/.cache" FOLIVO_QUIT_AFTER_START=1 "$home/album" \
    || fail "the exported album does not start"
ls -d "$home"/.cache/folivo/runtime-* >/dev/null || fail "the exported album unpacked nothing"
user "$prefix/bin/folivo-cli" make "$home/made.fvl" "$prefix/lib/folivo/samples" \
    || fail "folivo-cli make failed"
user "$prefix/bin/folivo-thumbnailer" -s 128 "$home/made.fvl" "$home/cover.png" \
    || fail "the thumbnailer failed"
[ -z "$(find "$prefix" -newer "$work/stamp" -print -quit)" ] || fail "files written in $prefix"
chmod -R u+w "$prefix"

# The Release thumbnailer, where its memory limit is in force (the sanitizers of the test
# build switch it off): hostile albums, Folivo's own readers only, a sandbox, the limit.
echo "== the installed thumbnailer"
bash tools/thumbnailer_test.sh "$prefix/bin/folivo-thumbnailer" \
    "$prefix/lib/folivo/samples/sample.fvl" "$work/thumbnailer" "$prefix/bin/leafdb" 1 \
    || fail "the installed thumbnailer failed its test"

echo "== the Debian package"
rm -f "$build"/folivo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/folivo_*.deb)
dpkg-deb -f "$deb" Depends | grep -q libqt6core6 || fail "no library dependencies computed"
lintian --fail-on error "$deb" || fail "lintian reports errors"
# The scanner helper goes beside the editor, stripped like the other programs.
dpkg-deb -x "$deb" "$work/deb"
scan=$work/deb/usr/lib/folivo/folivo-scan
[ -x "$scan" ] || fail "the package has no usr/lib/folivo/folivo-scan"
file "$scan" | grep -q ", stripped" || fail "folivo-scan is not stripped"
if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >/dev/null \
        || fail "apt-get cannot install $deb"
    (cd "$work" && QT_QPA_PLATFORM=offscreen folivo-cli demo --out "$work/demo") \
        || { apt-get remove -y -qq folivo >/dev/null; fail "folivo-cli demo fails when installed"; }
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq folivo >/dev/null
    [ ! -e /usr/bin/folivo-cli ] || fail "the package left /usr/bin/folivo-cli"
else
    echo "(not root: the package is built and checked, not installed)"
fi
echo "package test passed: $(basename "$deb"), $(du -h "$deb" | cut -f1)"
