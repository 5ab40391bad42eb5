#!/usr/bin/env bash
# No Folivo program loads a plug-in from the folder an album sits in or from the folder it is
# started in. Marker plug-ins (tools/test_plugins/marker_plugin.cpp: one Qt plug-in per
# plug-in folder kind that writes a line into $FOLIVO_PLUGIN_MARKER when it is loaded) are
# planted in every Qt plug-in folder name (imageformats/, platforms/, platformthemes/,
# styles/, iconengines/, generic/, ...), as decoders/*.dcd, htmlxpts/*.flt and
# libPixmend.so, behind a qt.conf and a qt6.conf that point Qt's plug-in folder at another
# planted folder, and in a folder named by QT_PLUGIN_PATH and QT_QPA_PLATFORM_PLUGIN_PATH.
# Then an exported album made from the sample album starts (and draws its pages) in such a
# folder, and the editor, folivo-cli and the thumbnailer start with such a folder as their
# working folder: no marker line may appear.
#   qt_plugin_folders_test.sh MARKER_PLUGINS MARKER_PROBE FOLIVO_CLI FOLIVO THUMBNAILER
#                             SAMPLE_ALBUM WORK_DIR
# MARKER_PLUGINS holds one folder per kind with the marker plug-in built for it; MARKER_PROBE
# loads plug-in files with QPluginLoader (the check that the markers work).
set -u
plugins=$1 probe=$2 cli=$3 editor=$4 thumbnailer=$5 sample=$6 work=$7
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }
export QT_QPA_PLATFORM=offscreen
marker=$work/marker.txt
kinds=()
for dir in "$plugins"/*/; do
    kinds+=("$(basename "$dir")")
done
[ ${#kinds[@]} -ge 2 ] || fail "no marker plug-ins in $plugins"
qt_plugins=$("$probe" --qt-plugin-folder)
[ -d "$qt_plugins/platforms" ] || fail "no Qt plug-in folder ($qt_plugins)"
any=$(ls "$plugins/imageformats"/*.so | head -n 1)
[ -f "$any" ] || fail "no image-format marker plug-in"

# Every place a plug-in could be looked for in dir, and dir/redirected/ that the qt.conf of
# with_qt_conf and the variables of check_env name.
plant() {
    local dir=$1 kind
    mkdir -p "$dir"
    for kind in "${kinds[@]}"; do
        mkdir -p "$dir/$kind" "$dir/redirected/$kind"
        cp "$plugins/$kind"/*.so "$dir/$kind/"
        cp "$plugins/$kind"/*.so "$dir/redirected/$kind/"
    done
    # Qt's own platform plug-ins too, so that a program that follows qt.conf still starts.
    ln -s "$qt_plugins"/platforms/*.so "$dir/redirected/platforms/"
    mkdir -p "$dir/decoders" "$dir/htmlxpts"
    cp "$any" "$dir/decoders/marker.dcd"
    cp "$any" "$dir/htmlxpts/marker.flt"
    cp "$any" "$dir/libPixmend.so"
}
with_qt_conf() {
    printf '[Paths]\nPrefix=%s\nPlugins=%s\n' "$1/redirected" "$1/redirected" > "$1/qt.conf"
    cp "$1/qt.conf" "$1/qt6.conf"
}
without_qt_conf() { rm -f "$1/qt.conf" "$1/qt6.conf"; }
# check WHAT FOLDER COMMAND...: runs COMMAND in FOLDER with the marker armed; fails when a
# marker line appears or the command fails. check_env: the same with QT_PLUGIN_PATH and
# QT_QPA_PLATFORM_PLUGIN_PATH naming FOLDER/redirected.
check() {
    local what=$1 cwd=$2
    shift 2
    rm -f "$marker"
    (cd "$cwd" && env FOLIVO_PLUGIN_MARKER="$marker" "$@") > "$work/out.txt" 2>&1
    local status=$?
    if [ -s "$marker" ]; then
        echo "$what loaded planted plug-ins:"
        sed 's/^/  /' "$marker"
        fail "$what loaded a plug-in from a folder it must not look in"
    fi
    [ $status -eq 0 ] || { cat "$work/out.txt"; fail "$what ended with status $status"; }
}
check_env() {
    local what=$1 cwd=$2
    shift 2
    check "$what (QT_PLUGIN_PATH, QT_QPA_PLATFORM_PLUGIN_PATH)" "$cwd" \
        env QT_PLUGIN_PATH="$cwd/redirected" \
        QT_QPA_PLATFORM_PLUGIN_PATH="$cwd/redirected/platforms" "$@"
}

# The markers work: each one is a plug-in Qt loads (its metadata read, its library loaded and
# its object made), and loading it writes its line; else this test would prove nothing.
rm -f "$marker"
FOLIVO_PLUGIN_MARKER="$marker" "$probe" "$plugins"/*/*.so > "$work/probe.txt" 2>&1 \
    || { cat "$work/probe.txt"; fail "the marker plug-ins do not load"; }
[ "$(grep -c ' constructed ' "$marker")" -eq ${#kinds[@]} ] \
    || fail "not every marker plug-in wrote its line: $(cat "$marker")"

# An exported album in a download folder full of plug-ins.
downloads=$work/downloads
plant "$downloads"
"$cli" export-exe "$sample" -o "$downloads/Album" >/dev/null || fail "the exe export failed"
check "the exported album" "$downloads" env FOLIVO_QUIT_AFTER_START=1 "$downloads/Album"
check "the exported album drawing its pages" "$downloads" \
    env FOLIVO_PLAYER_SNAPSHOT="$work/spread" FOLIVO_PLAYER_SPREADS=3 "$downloads/Album"
[ -s "$work/spread_2.png" ] || fail "the exported album drew no pages"
# Started from another folder through a link.
ln -s "$downloads/Album" "$work/album-link"
check "the exported album through a link" "$work" \
    env FOLIVO_QUIT_AFTER_START=1 "$work/album-link"
with_qt_conf "$downloads"
check "the exported album beside a qt.conf" "$downloads" \
    env FOLIVO_QUIT_AFTER_START=1 "$downloads/Album"
without_qt_conf "$downloads"
check_env "the exported album" "$downloads" env FOLIVO_QUIT_AFTER_START=1 "$downloads/Album"

# The editor, folivo-cli and the thumbnailer started in such a folder.
place=$work/working
plant "$place"
with_qt_conf "$place"
cp "$sample" "$place/sample.fvl"
check "the editor" "$place" env FOLIVO_QUIT_AFTER_START=1 "$editor"
check "the editor with an album" "$place" env FOLIVO_QUIT_AFTER_START=1 "$editor" sample.fvl
check_env "the editor" "$place" env FOLIVO_QUIT_AFTER_START=1 "$editor" sample.fvl
check "folivo-cli render" "$place" "$cli" render sample.fvl --spread 1 --size 400x250 \
    -o "$work/render.png"
check "folivo-cli make" "$place" "$cli" make "$work/made.fvl" "$work/spread_1.png" \
    "$work/render.png"
check "folivo-cli export-exe" "$place" "$cli" export-exe sample.fvl -o "$work/Album2"
check "folivo-cli export-html" "$place" "$cli" export-html sample.fvl -o "$work/site"
check_env "folivo-cli render" "$place" "$cli" render sample.fvl --spread 1 --size 400x250 \
    -o "$work/render.png"
check "the thumbnailer" "$place" "$thumbnailer" -s 128 sample.fvl "$work/thumb.png"
check "the thumbnailer on a made album" "$place" "$thumbnailer" -s 128 "$work/made.fvl" \
    "$work/thumb2.png"
check_env "the thumbnailer" "$place" "$thumbnailer" -s 128 sample.fvl "$work/thumb.png"
echo "no planted plug-in loaded: the exported album, the editor, folivo-cli, the thumbnailer" \
    "(${#kinds[@]} Qt plug-in folders, decoders/, htmlxpts/, libPixmend.so, qt.conf," \
    "QT_PLUGIN_PATH)"
