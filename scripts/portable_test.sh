#!/usr/bin/env bash
# The portable exported album where Folivo has never been: minimal Debian 12 and Debian 11
# installs (debootstrap --variant=minbase from Debian's registry, nothing added: no Qt, no
# fonts, no sound server, no GStreamer, no /dev/snd), the album run by an unprivileged user.
#
#   in each root:  offscreen start and quit (exit 0); on this machine's Xvfb display (its
#                  socket bound into the root) the window shows the front cover as
#                  `folivo-cli render` draws it, and Page Down turns to the next spread
#   in Debian 12:  from a read-only folder and renamed; a cache folder that cannot be
#                  written (a temporary folder instead, and why); nowhere to unpack (a clear
#                  message, exit 1); the album's music reaching a PulseAudio server of the
#                  test's own (its socket bound into the root; recorded from a null sink);
#                  a window on a headless Wayland compositor (weston)
#   on this host:  a program cut short or with a byte of its runtime changed (exit 1, a clear
#                  message, nothing left in the cache); a changed file in the cache (unpacked
#                  again)
#
# The roots are made once and kept in FOLIVO_ROOTS_CACHE (default /var/cache/folivo/roots);
# each run mounts fresh writable folders over them in a private mount namespace, so a run
# changes nothing in the cache. Needs root (chroot, mounts).
#   scripts/portable_test.sh [BUILD]      (default build-release; run by ./scripts/test)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
folivo_install_deps

build=${1:-${FOLIVO_PACKAGE_BUILD:-build-release}}
folivo_configure "$build" -DCMAKE_BUILD_TYPE=Release -DFOLIVO_BUILD_TESTS=OFF \
    -DFOLIVO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target folivo-cli leafdb FVPlayer_portable
cli=$PWD/$build/bin/folivo-cli
roots=${FOLIVO_ROOTS_CACHE:-/var/cache/folivo/roots}
mirror=${FOLIVO_DEBIAN_MIRROR:-http://deb.debian.org/debian}

fail() { echo "portable test FAILED: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot and mounts)"
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"

# A minimal root of a Debian release, made once.
root_of() { # suite
    local suite=$1 dir=$roots/$1
    if [ ! -x "$dir/bin/sh" ]; then
        mkdir -p "$roots"
        rm -rf "$dir.part"
        echo "== making a minimal Debian root: $suite (kept in $roots)" >&2
        debootstrap --variant=minbase "$suite" "$dir.part" "$mirror" >"$work/debootstrap.log" 2>&1 \
            || { tail -20 "$work/debootstrap.log" >&2; fail "debootstrap $suite failed"; }
        rm -rf "$dir"
        mv "$dir.part" "$dir"
    fi
    echo "$dir"
}

# Runs a command in root as the reader (uid 1000), with fresh writable /tmp and home, a
# /dev with only null, zero and the random sources, and the Xvfb socket when one runs.
# Extra mount commands for the namespace come in PORTABLE_MOUNTS (run before the chroot).
in_root() { # root, command...
    local root=$1; shift
    unshare --mount --fork bash -euc '
        root=$1; shift
        mount --make-rprivate /
        mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
        mount -t tmpfs -o mode=755 tmpfs "$root/home"
        mkdir -p "$root/home/reader"; chown 1000:1000 "$root/home/reader"
        mount -t proc proc "$root/proc"
        mount -t tmpfs -o mode=755 tmpfs "$root/dev"
        for d in null zero random urandom; do
            touch "$root/dev/$d"; mount --bind "/dev/$d" "$root/dev/$d"
        done
        mkdir -p "$root/dev/shm"; mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
        mkdir -p "$root/tmp/album" "$root/tmp/.X11-unix"
        cp -a "$FOLIVO_ALBUM_DIR/." "$root/tmp/album/"
        chown -R 1000:1000 "$root/tmp/album"
        [ -d /tmp/.X11-unix ] && mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
        eval "${PORTABLE_MOUNTS:-}"
        exec chroot "$root" /usr/bin/env -i HOME=/home/reader PATH=/usr/bin:/bin \
            setpriv --reuid=1000 --regid=1000 --clear-groups "$@"
    ' in_root "$root" "$@"
}

# Runs the album in root with env; checks the exit code and, when given, a text in its output.
expect() { # what, code, text, root, env...
    local what=$1 code=$2 text=$3 root=$4; shift 4
    local got=0
    in_root "$root" env "$@" /tmp/album/Album >"$work/out.txt" 2>&1 || got=$?
    [ "$got" -eq "$code" ] || { cat "$work/out.txt"; fail "$what: exit code $got, not $code"; }
    [ -z "$text" ] || grep -q -F -- "$text" "$work/out.txt" \
        || { cat "$work/out.txt"; fail "$what: no '$text' in the output"; }
    echo "ok: $what"
}

echo "== exporting the sample album as a portable program"
export QT_QPA_PLATFORM=offscreen
album=$work/album
mkdir -p "$album"
"$cli" sample "$work/sample.fvl" >/dev/null
"$cli" export-exe "$work/sample.fvl" -o "$album/Album" >/dev/null
"$cli" export-exe "$work/sample.fvl" -o "$work/system" --runtime system >/dev/null
echo "portable program $(stat -c %s "$album/Album") bytes, system $(stat -c %s "$work/system") bytes"
export FOLIVO_ALBUM_DIR=$album
"$cli" render "$work/sample.fvl" --spread 0 --size 1024x768 -o "$work/render0.png" >/dev/null
"$cli" render "$work/sample.fvl" --spread 1 --size 1024x768 -o "$work/render1.png" >/dev/null

# The normalised root-mean-square difference of two pictures, 0..1.
difference() { # compare ends with 1 when the pictures differ at all
    { compare -metric RMSE "$1" "$2" null: 2>&1 || true; } | sed 's/.*(\(.*\))/\1/'
}
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

# The window on Xvfb: the front cover first, the next spread after Page Down.
check_window() { # root, suite
    local root=$1 suite=$2 display=:$((90 + RANDOM % 100))
    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    sleep 1
    in_root "$root" env DISPLAY="$display" /tmp/album/Album >"$work/window.txt" 2>&1 &
    local player=$!
    local shot=$work/$suite-shot
    for _ in $(seq 1 40); do
        sleep 0.5
        DISPLAY=$display import -window root "$shot-0.png" 2>/dev/null || continue
        below "$(difference "$shot-0.png" "$work/render0.png")" 0.15 && break
    done
    local d0 d1
    d0=$(difference "$shot-0.png" "$work/render0.png")
    below "$d0" 0.15 || { cat "$work/window.txt"; fail "$suite: the window does not show the front cover (difference $d0)"; }
    DISPLAY=$display xdotool mousemove 512 384 key Next
    for _ in $(seq 1 20); do
        sleep 0.5
        DISPLAY=$display import -window root "$shot-1.png"
        below "$(difference "$shot-1.png" "$work/render1.png")" 0.15 && break
    done
    d1=$(difference "$shot-1.png" "$work/render1.png")
    below "$d1" 0.15 || fail "$suite: Page Down did not turn to the next spread (difference $d1)"
    kill "$player" 2>/dev/null; wait "$player" 2>/dev/null || true
    kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
    echo "ok: $suite: the window shows the front cover ($d0) and Page Down the next spread ($d1)"
}

for suite in bookworm bullseye; do
    root=$(root_of "$suite")
    echo "== $suite: $(cat "$root/etc/debian_version"), C library $(basename "$(readlink -f "$root/lib/x86_64-linux-gnu/libc.so.6")")"
    [ ! -e "$root/usr/lib/x86_64-linux-gnu/libQt6Core.so.6" ] || fail "$suite has Qt"
    expect "$suite: offscreen start, no sound device, no GStreamer" 0 "no sounds" "$root" \
        QT_QPA_PLATFORM=offscreen FOLIVO_QUIT_AFTER_START=1
    [ "$(grep -c "no sounds" "$work/out.txt")" -eq 1 ] || { cat "$work/out.txt"; fail "$suite: not one line about the silence"; }
    sed -n 's/^/    /; /no sounds/p' "$work/out.txt"
    check_window "$root" "$suite"
done

root=$(root_of bookworm)
echo "== bookworm: read-only, renamed, without a cache"
PORTABLE_MOUNTS='mount --bind -o ro "$root/tmp/album" "$root/tmp/album"' \
    expect "from a read-only folder" 0 "" "$root" QT_QPA_PLATFORM=offscreen FOLIVO_QUIT_AFTER_START=1
PORTABLE_MOUNTS='mv "$root/tmp/album/Album" "$root/tmp/album/My album (2)"; ln -s "My album (2)" "$root/tmp/album/Album"' \
    expect "renamed, started through a link" 0 "" "$root" QT_QPA_PLATFORM=offscreen FOLIVO_QUIT_AFTER_START=1
PORTABLE_MOUNTS='chmod 555 "$root/home/reader"' \
    expect "a cache folder that cannot be written" 0 "the cache folder cannot be used" "$root" \
    QT_QPA_PLATFORM=offscreen FOLIVO_QUIT_AFTER_START=1
PORTABLE_MOUNTS='chmod 555 "$root/home/reader"; mount -o remount,ro "$root/tmp"' \
    expect "nowhere to unpack" 1 "cannot unpack the player anywhere" "$root" \
    QT_QPA_PLATFORM=offscreen FOLIVO_QUIT_AFTER_START=1

echo "== bookworm: on Wayland"
# A headless weston of the test's own; its socket bound into the reader's runtime folder.
wl=$work/wayland
mkdir -p "$wl" && chmod 700 "$wl"
XDG_RUNTIME_DIR=$wl weston --backend=headless-backend.so --socket=wl-test --width=1024 \
    --height=768 --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 1 50); do [ -S "$wl/wl-test" ] && break; sleep 0.1; done
[ -S "$wl/wl-test" ] || { cat "$work/weston.log"; fail "the test's Wayland compositor did not start"; }
chmod 666 "$wl/wl-test"
PORTABLE_MOUNTS='mkdir -m 700 "$root/tmp/wl"; chown 1000:1000 "$root/tmp/wl"; touch "$root/tmp/wl/wl-test"; mount --bind "'"$wl/wl-test"'" "$root/tmp/wl/wl-test"' \
    expect "a window on Wayland" 0 "" "$root" QT_QPA_PLATFORM=wayland XDG_RUNTIME_DIR=/tmp/wl \
    WAYLAND_DISPLAY=wl-test FOLIVO_QUIT_AFTER_START=1
grep -q "Failed to create wl_display\|Could not load the Qt platform" "$work/out.txt" \
    && { cat "$work/out.txt"; fail "the player did not reach the compositor"; }
kill "$weston_pid"; wait "$weston_pid" 2>/dev/null || true

echo "== bookworm: sound through a PulseAudio server"
# A server of the test's own with a null sink, its socket bound into the root; an album whose
# music is the page-turn sound, looping; what reaches the sink recorded from its monitor.
source tools/hand_made_album.sh
pulse=$work/pulse
mkdir -p "$pulse/home" "$work/music"
chmod 755 "$pulse"
HOME=$pulse/home XDG_RUNTIME_DIR=$pulse/home pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --disable-shm=yes --load="module-null-sink sink_name=out" \
    --load="module-native-protocol-unix socket=$pulse/native auth-anonymous=1" \
    >"$work/pulse.log" 2>&1 &
pulse_pid=$!
for _ in $(seq 1 50); do [ -S "$pulse/native" ] && break; sleep 0.1; done
[ -S "$pulse/native" ] || { cat "$work/pulse.log"; fail "the test's sound server did not start"; }
cp "$build/bin/flipSnd.wav" "$work/music.wav"
make_album "$build/bin/leafdb" "$work/music.fvl" '{56805784-1F0D-4CA1-B46C-9B25F1418A10}' "" \
    "$work/music.wav" || fail "cannot write the album with music"
"$cli" export-exe "$work/music.fvl" -o "$work/music/Album" >/dev/null
PULSE_SERVER=unix:$pulse/native parec -d out.monitor --raw --format=s16le --channels=1 \
    --rate=22050 > "$work/recorded.raw" &
parec_pid=$!
code=0
FOLIVO_ALBUM_DIR=$work/music \
PORTABLE_MOUNTS='mkdir -p "$root/tmp/pulse"; mount --bind "'"$pulse"'" "$root/tmp/pulse"' \
    in_root "$root" env QT_QPA_PLATFORM=offscreen PULSE_SERVER=unix:/tmp/pulse/native \
    timeout 4 /tmp/album/Album >"$work/out.txt" 2>&1 || code=$?
kill "$parec_pid" "$pulse_pid" 2>/dev/null
wait "$parec_pid" "$pulse_pid" 2>/dev/null || true
[ "$code" -eq 124 ] || { cat "$work/out.txt"; fail "the album with music ended by itself ($code)"; }
! grep -q "no sounds\|no music" "$work/out.txt" || { cat "$work/out.txt"; fail "the album was silent"; }
loudest=$(od -An -v -t d2 "$work/recorded.raw" | awk '{for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v }} END {print m + 0}')
[ "$loudest" -gt 1000 ] || fail "nothing reached the sound server (loudest sample $loudest)"
echo "ok: the music reaches the sound server (loudest sample $loudest of 32767)"

echo "== damaged programs (this host)"
export XDG_CACHE_HOME=$work/cache FOLIVO_QUIT_AFTER_START=1
size=$(stat -c %s "$album/Album")
head -c $((size / 2)) "$album/Album" > "$work/cut" && chmod +x "$work/cut"
cp "$album/Album" "$work/changed"
# A byte in the middle of the compressed runtime (the launcher is well under 2 MB).
printf '\x5a' | dd of="$work/changed" bs=1 seek=$((size / 3)) conv=notrunc status=none
for f in cut changed; do
    code=0
    "$work/$f" >"$work/out.txt" 2>&1 || code=$?
    [ "$code" -eq 1 ] || { cat "$work/out.txt"; fail "$f: exit code $code, not 1"; }
    grep -q "this program file is damaged" "$work/out.txt" || { cat "$work/out.txt"; fail "$f: no clear message"; }
    [ -z "$(ls -A "$work/cache/folivo" 2>/dev/null)" ] || fail "$f: left $(ls -A "$work/cache/folivo")"
    echo "ok: $f: $(head -1 "$work/out.txt")"
done
"$album/Album" >/dev/null 2>&1 || fail "the program does not start on this host"
runtime=$(echo "$work"/cache/folivo/runtime-*)
cp "$runtime/bin/FVPlayer" "$work/player.good"
chmod u+w "$runtime/bin/FVPlayer"
printf 'X' | dd of="$runtime/bin/FVPlayer" bs=1 seek=4096 conv=notrunc status=none
chmod 500 "$runtime/bin/FVPlayer" # same owner, size and mode: only the checksum tells
"$album/Album" >/dev/null 2>&1 || fail "a changed file in the cache is not unpacked again"
cmp -s "$work/player.good" "$runtime/bin/FVPlayer" || fail "the changed file is still in the cache"
echo "ok: a changed file in the cache is unpacked again"
echo "portable test passed"
