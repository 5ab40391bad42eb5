#!/usr/bin/env bash
# Every program answers --help (usage on the standard output, status 0) and --version
# ("<name> VERSION", status 0) without a display; folivo-cli reports a wrong command line
# with status 2 and its reason on the error output.
#   standard_options_test.sh VERSION FOLIVO_CLI LEAFDB FOLIVO FVPLAYER THUMBNAILER
set -u
version=$1; shift
fail() { echo "FAIL: $*"; exit 1; }
names=(folivo-cli leafdb folivo fvplayer folivo-thumbnailer)
i=0
for program in "$@"; do
    name=${names[$((i++))]}
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$program" --version) \
        || fail "$name --version failed"
    [ "$out" = "$name $version" ] || fail "$name --version said '$out'"
    env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help | grep -qi "usage" \
        || fail "$name --help shows no usage"
done
cli=$1
"$cli" 2>/dev/null; [ $? -eq 2 ] || fail "folivo-cli without a command: not status 2"
err=$("$cli" no-such-command 2>&1 >/dev/null); [ $? -eq 2 ] || fail "unknown command: not status 2"
case "$err" in "folivo-cli: "*) ;; *) fail "unknown command said '$err'" ;; esac
"$cli" info /no/such/album.fvl 2>/dev/null; [ $? -eq 1 ] || fail "a missing album: not status 1"
echo "all programs answer --help and --version ($version)"
