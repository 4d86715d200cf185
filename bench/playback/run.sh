#!/usr/bin/env bash
# Playback benchmark: a 10 s 1080p30 clip (H.264 + AAC in .mp4, MPEG-4 + MP3 in .avi) played in
# Kestravel's window at 960 x 540, and by gst-play-1.0 and mpv, on one private Xvfb screen.
# Prints a table per clip; no figure ever fails the run, only a player or harness failure does.
# Usage: bench/playback/run.sh BUILD_DIR   (KESTRAVEL=path plays another build of the player)
set -euo pipefail
build=$(realpath "${1:?usage: bench/playback/run.sh BUILD_DIR}")
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
probe=$build/bench/playback/playback_probe
kestravel=${KESTRAVEL:-$build/player/kestravel}
cache=$build/bench-cache/playback
window_width=960 window_height=540

log() { echo "playback: $*" >&2; }

# The reference players and the probe's library are this benchmark's own packages.
install_missing() {
    local pkg missing=()
    for pkg in gstreamer1.0-plugins-base-apps mpv libxdamage-dev xvfb xdotool; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$pkg")
    done
    ((${#missing[@]} == 0)) && return
    log "installing ${missing[*]}"
    local sudo=""
    (($(id -u) == 0)) || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >&2
}

build_probe() {
    [[ -x $probe ]] && return
    cmake -S "$repo" -B "$build" >/dev/null   # finds libXdamage when it was only just installed
    cmake --build "$build" --target playback_probe >&2
}

# Each run's outputs, event logs and player logs stay here until the next run.
work=$build/bench-logs/playback
rm -rf "$work"
mkdir -p "$work"
xvfb_pid=""
cleanup() { [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null; }
trap cleanup EXIT

start_display() {
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local tries
    for ((tries = 0; tries < 300; tries++)); do
        [[ -s $work/display ]] && break
        sleep 0.1
    done
    [[ -s $work/display ]] || { cat "$work/xvfb.log" >&2; log "Xvfb did not start"; exit 1; }
    export DISPLAY=":$(head -n1 "$work/display")"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
}

declare -A figure       # figure[clip,player,key]
failures=0

# measure CLIP PLAYER: one probe run; its key=value lines go into figure[].
measure() {
    local clip=$1 player=$2 name status=0 line
    name=$(basename "$clip")
    local output=$work/$player-$name.out errors=$work/$player-$name.log
    local args=(--frames 300 --seconds 10 --server-pid "$xvfb_pid" --events "$work/$player-$name.events")
    case $player in
    kestravel)
        if [[ ! -x $kestravel ]]; then
            figure[$clip,$player,status]=pending
            return
        fi
        "$probe" "${args[@]}" \
            --driver "bash '$here/open_in_kestravel.sh' '$clip' $window_width $window_height" \
            -- "$kestravel" >"$output" 2>"$errors" || status=$? ;;
    gst-play)
        "$probe" "${args[@]}" -- gst-play-1.0 --videosink=ximagesink "$clip" \
            >"$output" 2>"$errors" || status=$? ;;
    mpv)
        "$probe" "${args[@]}" -- mpv --no-config --vo=x11 --ao=null "$clip" \
            >"$output" 2>"$errors" || status=$? ;;
    esac
    while IFS='=' read -r key value; do
        figure[$clip,$player,$key]=$value
    done <"$output"
    if ((status != 0)); then
        figure[$clip,$player,status]=failed
        failures=$((failures + 1))
        log "$player on $name failed (status $status); its output:"
        tail -n 20 "$errors" | tr '\r' '\n' | tail -n 20 >&2
    fi
}

players=(kestravel gst-play mpv)

print_table() {
    local clip=$1 title=$2 row key player
    printf '\n%s\n' "$title"
    printf '%-34s' ""
    for player in "${players[@]}"; do printf '%14s' "$player"; done
    printf '\n'
    for row in "window_size|window (pixels)" \
        "window_ms|start -> window shown (ms)" \
        "first_frame_ms|first frame (ms, see below)" \
        "frames_shown|frames shown (of 300)" \
        "frames_dropped|frames dropped" \
        "paints|window paints" \
        "cpu_per_s|CPU s per played s" \
        "xserver_cpu_per_s|X server CPU s per played s" \
        "peak_rss_mib|peak memory VmHWM (MiB)"; do
        key=${row%%|*}
        printf '%-34s' "${row#*|}"
        for player in "${players[@]}"; do
            printf '%14s' "${figure[$clip,$player,status]:-${figure[$clip,$player,$key]:-n/a}}"
        done
        printf '\n'
    done
}

install_missing
build_probe
bash "$here/make_clips.sh" "$cache"
start_display
mp4=$cache/bars-h264-i420-aac.mp4 avi=$cache/bars-mpeg4-mp3.avi
[[ -x $kestravel ]] || log "$kestravel not built: its column is pending"
for clip in "$mp4" "$avi"; do
    for player in "${players[@]}"; do
        log "$player: $(basename "$clip")"
        measure "$clip" "$player"
    done
done

echo "Playback, 10 s at 1920x1080 30 fps, Xvfb $DISPLAY 1920x1080x24, $(nproc) CPUs"
for clip in "$mp4" "$avi"; do
    case $clip in
    "$mp4") print_table "$clip" "H.264 + AAC in .mp4" ;;
    "$avi") print_table "$clip" "MPEG-4 + MP3 in .avi" ;;
    esac
    for player in "${players[@]}"; do
        missing=${figure[$clip,$player,missing_frames]:-none}
        [[ $missing == none ]] || echo "  $player never showed frame(s) $missing"
    done
done
cat <<NOTE

window shown: process start to the map of its first top-level window (X SubstructureNotify).
first frame: to the first paint of a clip frame over the window; kestravel's from the Enter in
  its file dialog (driven by xdotool: right click, 파일 열기, path, Enter), the others' from start.
frames: the clip's frame numbers read back from the screen at each paint covering the window
  (X DAMAGE on the root window; one row of pixels gives the number from the scrolling bars).
CPU: utime+stime of the player process (/proc/PID/stat) per second of wall time, from the first
  frame to 9.5 s after it; kestravel's from when it has been sized to ${window_width}x${window_height}.
peak memory: VmHWM of the player process (/proc/PID/status), last read before it ended.
logs: $work
NOTE
if ((failures > 0)); then
    log "$failures run(s) failed"
    exit 1
fi
