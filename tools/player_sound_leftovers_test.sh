#!/usr/bin/env bash
# A player that is killed leaves no copy of the album's sounds behind. An album with a
# page-turn sound and music is exported, started with a temporary folder of its own, and
# killed with SIGKILL once it holds both sounds; the temporary folder must then be empty, and
# a second run, ended normally, must leave it empty too.
#   player_sound_leftovers_test.sh FOLIVO_CLI LEAFDB SOUND.wav WORK_DIR
set -u
cli=$1 leafdb=$2 sound=$3 work=$4
rm -rf "$work" && mkdir -p "$work/tmp" "$work/runtime"
chmod 700 "$work/runtime"
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/hand_made_album.sh"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/runtime TMPDIR=$work/tmp

cp "$sound" "$work/flip.wav"
cp "$sound" "$work/music.wav"
make_album "$leafdb" "$work/sounds.fvl" '{56805784-1F0D-4CA1-B46C-9B25F1418A10}' \
    "$work/flip.wav" "$work/music.wav" || fail "cannot write the album"
"$cli" export-exe "$work/sounds.fvl" -o "$work/Album" >/dev/null || fail "the exe export failed"
[ -z "$(ls -A "$work/tmp")" ] || fail "the export left files in the temporary folder"

# The album's sounds as the player holds them: copies in the temporary folder, or files in
# memory (/proc/PID/fd/* -> "/memfd:Folivo ...").
held() {
    local pid=$1 n=0 fd
    n=$(find "$work/tmp" -maxdepth 1 -name '~FV*' 2>/dev/null | wc -l)
    for fd in /proc/"$pid"/fd/*; do
        case "$(readlink "$fd" 2>/dev/null)" in *"memfd:Folivo"*) n=$((n + 1)) ;; esac
    done
    echo "$n"
}

"$work/Album" > "$work/player.txt" 2>&1 &
pid=$!
for _ in $(seq 1 150); do
    [ "$(held $pid)" -ge 2 ] && break
    kill -0 $pid 2>/dev/null || { cat "$work/player.txt"; fail "the player ended by itself"; }
    sleep 0.2
done
[ "$(held $pid)" -ge 2 ] || { kill -9 $pid; fail "the player never held both sounds"; }
sleep 1 # the music and the page-turn sound are being played or loaded
kill -9 $pid
wait $pid 2>/dev/null
left=$(ls -A "$work/tmp")
[ -z "$left" ] || fail "the killed player left in the temporary folder: $left"

# A normal run ends without leftovers too.
FOLIVO_QUIT_AFTER_START=1 "$work/Album" > "$work/player.txt" 2>&1 \
    || { cat "$work/player.txt"; fail "the player failed"; }
left=$(ls -A "$work/tmp")
[ -z "$left" ] || fail "the player left in the temporary folder: $left"
echo "a killed player leaves nothing of the album's sounds in the temporary folder"
