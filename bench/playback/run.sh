#!/usr/bin/env bash
# Playback benchmark: Kestravel, gst-play-1.0 and mpv play the same 30 s clips (900 frames at
# 30 fps, scripts/make_clips.sh playback) on one private Xvfb screen, each row at one video size for all three,
# the players interleaved and every row repeated ROUNDS times. Prints, per row and player, the
# median [min-max] over the rounds of each figure, and Kestravel's CPU over gst-play's. No figure
# ever fails the run; only a player or harness failure does.
#
#   gst-play  gst-play-1.0 --videosink=ximagesink; when the row sets a size,
#             --videosink="videoscale ! video/x-raw,width=W,height=H ! videoconvert ! ximagesink"
#             (ximagesink cannot scale)
#   mpv       mpv --no-config --vo=x11 --ao=null, with --geometry=WxH when the row sets a size
#   kestravel opened as a user does (popup menu, file dialog); at "native" it keeps the window it
#             gives itself (the video's height, its width less 36), else its video surface is
#             sized to WxH with the window border
# Kestravel and gst-play play sound through playbin's default sink (a fake one without a sound
# device), mpv into its null output.
#
# Usage: bench/playback/run.sh BUILD_DIR
#   ROUNDS=3       rounds of every row
#   ROWS="1 2 .."  which rows of the table below (all by default)
#   PLAYERS="kestravel gst-play mpv"
#   KESTRAVEL=path plays another build of the player
set -euo pipefail
build=$(realpath "${1:?usage: bench/playback/run.sh BUILD_DIR}")
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
source "$repo/scripts/xvfb.sh"
probe=$build/bench/playback/playback_probe
kestravel=${KESTRAVEL:-$build/player/kestravel}
cache=$build/bench-cache/playback
rounds=${ROUNDS:-3}
read -r -a players <<<"${PLAYERS:-kestravel gst-play mpv}"
frame=4   # Kestravel's window border, around its video surface

# id|clip|video size|title
table=(
    "1|bars-1080p-h264-aac.mp4|native|1080p30 H.264 + AAC, native"
    "2|bars-1080p-h264-aac.mp4|960x540|1080p30 H.264 + AAC, 960 x 540"
    "3|bars-2160p-h264.mp4|1920x1080|2160p30 H.264, 1920 x 1080"
    "4|bars-720p-mpeg4-mp3.avi|native|720p MPEG-4 + MP3 .avi, native"
    "5|bars-720p-h264.mp4|native|720p H.264, native"
    "6|bars-1080p-h264.mp4|native|1080p H.264, native"
    "7|bars-2160p-h264.mp4|native|2160p H.264, native"
)
read -r -a rows <<<"${ROWS:-1 2 3 4 5 6 7}"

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
    cmake -S "$repo" -B "$build" >/dev/null   # finds libXdamage when it was only just installed
    cmake --build "$build" --target playback_probe >&2
}

# Each run's outputs, event logs and player logs stay here until the next run.
work=$build/bench-logs/playback
rm -rf "$work"
mkdir -p "$work"
trap stop_xvfb EXIT

# Large enough for Kestravel's window around a 2160p video where it places it.
start_display() {
    start_xvfb 4352x2448 "$work" || { log "Xvfb did not start"; exit 1; }
    unset QT_QPA_PLATFORM
}

declare -A figure       # figure[row,player,round,key]
failures=0

# measure ROW PLAYER ROUND: one probe run; its key=value lines go into figure[].
measure() {
    local row=$1 player=$2 round=$3 status=0 key value
    local spec=${table[row - 1]}
    IFS='|' read -r _ clip size _ <<<"$spec"
    clip=$cache/$clip
    local name=$player-row$row-round$round
    local output=$work/$name.out errors=$work/$name.log
    local args=(--frames 900 --seconds 30 --fps 30 --cpu-window 29.5 --server-pid "$XVFB_PID"
        --events "$work/$name.events")
    local width=${size%x*} height=${size#*x}
    case $player in
    kestravel)
        local resize=""
        [[ $size == native ]] || resize="$((width + 2 * frame)) $((height + 2 * frame))"
        "$probe" "${args[@]}" \
            --driver "bash '$here/open_in_kestravel.sh' '$clip' $resize" \
            -- "$kestravel" >"$output" 2>"$errors" || status=$? ;;
    gst-play)
        local sink=ximagesink
        [[ $size == native ]] ||
            sink="videoscale ! video/x-raw,width=$width,height=$height ! videoconvert ! ximagesink"
        "$probe" "${args[@]}" -- gst-play-1.0 --no-interactive --videosink="$sink" "$clip" \
            >"$output" 2>"$errors" || status=$? ;;
    mpv)
        local geometry=()
        [[ $size == native ]] || geometry=(--geometry="${width}x${height}")
        "$probe" "${args[@]}" -- mpv --no-config --vo=x11 --ao=null "${geometry[@]}" "$clip" \
            >"$output" 2>"$errors" || status=$? ;;
    esac
    while IFS='=' read -r key value; do
        figure[$row,$player,$round,$key]=$value
    done <"$output"
    if ((status != 0)); then
        figure[$row,$player,$round,failed]=1
        failures=$((failures + 1))
        log "$player, row $row, round $round failed (status $status); its output:"
        tail -n 20 "$errors" | tr '\r' '\n' | tail -n 20 >&2
    fi
}

# stats FORMAT VALUES...: "median [min-max]" of the numbers among them, each in the printf
# FORMAT; n/a without any.
stats() {
    local format=$1 numbers
    shift
    numbers=$(printf '%s\n' "$@" | grep -E '^-?[0-9.]+$' | sort -g) || true
    [[ -z $numbers ]] && { echo n/a; return; }
    awk -v f="$format" '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        if (NR == 1) printf f "\n", m
        else printf f " [" f "-" f "]\n", m, v[1], v[NR] }' <<<"$numbers"
}

# values ROW PLAYER KEY: that figure of every round.
values() {
    local round
    for ((round = 1; round <= rounds; round++)); do
        echo "${figure[$1,$2,$round,$3]:-}"
    done
}

# ratios ROW KEY: Kestravel's figure over gst-play's, round by round.
ratios() {
    local round k g
    for ((round = 1; round <= rounds; round++)); do
        k=${figure[$1,kestravel,$round,$2]:-} g=${figure[$1,gst-play,$round,$2]:-}
        [[ $k =~ ^[0-9.]+$ && $g =~ ^[0-9.]+$ ]] && awk -v k="$k" -v g="$g" \
            'BEGIN { if (g > 0) printf "%.3f\n", k / g }'
    done
}

print_row() {
    local row=$1 title entry key player
    IFS='|' read -r _ _ _ title <<<"${table[row - 1]}"
    printf '\n%s\n' "$title"
    printf '%-30s' ""
    for player in "${players[@]}"; do printf '%24s' "$player"; done
    printf '\n'
    for entry in "cpu_per_s|%.3f|CPU s per played s" \
        "xserver_cpu_per_s|%.3f|X server CPU s per played s" \
        "frames_shown|%d|frames shown (of 900)" \
        "frames_dropped|%d|frames lost" \
        "jitter_p99_ms|%.1f|jitter p99 (ms)" \
        "stall_ms|%d|worst stall (ms)" \
        "start_stall_ms|%d|  in the first second (ms)" \
        "peak_rss_mib|%.0f|peak memory (MiB)" \
        "window_ms|%d|start -> window shown (ms)" \
        "first_frame_ms|%d|-> first frame (ms)" \
        "window_size||window (pixels)"; do
        IFS='|' read -r key format title <<<"$entry"
        printf '%-30s' "$title"
        for player in "${players[@]}"; do
            if [[ $key == window_size ]]; then
                printf '%24s' "$(values "$row" "$player" "$key" | sort -u | paste -sd/)"
            else
                # shellcheck disable=SC2046  # one word per round
                printf '%24s' "$(stats "$format" $(values "$row" "$player" "$key"))"
            fi
        done
        printf '\n'
    done
    # shellcheck disable=SC2046
    printf '%-30s%24s\n' "CPU kestravel / gst-play" "$(stats %.2f $(ratios "$row" cpu_per_s))"
    for player in "${players[@]}"; do
        local round missing
        for ((round = 1; round <= rounds; round++)); do
            missing=${figure[$row,$player,$round,missing_frames]:-none}
            [[ $missing == none ]] || echo "  $player, round $round, never showed frame(s) $missing"
        done
    done
}

install_missing
build_probe
bash "$repo/scripts/make_clips.sh" --keep playback "$cache"
start_display
[[ -x $kestravel ]] || { log "$kestravel is not built"; exit 1; }
for ((round = 1; round <= rounds; round++)); do
    for row in "${rows[@]}"; do
        # Each round starts the row with another player, so none always runs first.
        for ((i = 0; i < ${#players[@]}; i++)); do
            player=${players[(i + round + row) % ${#players[@]}]}
            log "round $round/$rounds, row $row: $player"
            measure "$row" "$player" "$round"
        done
    done
done

echo "Playback, 30 s clips of 900 frames at 30 fps, $rounds round(s), players interleaved;"
echo "Xvfb $DISPLAY 4352x2448x24, $(nproc) CPUs; median [min-max] over the rounds"
for row in "${rows[@]}"; do
    print_row "$row"
done
cat <<NOTE

CPU: utime+stime of the player process (/proc/PID/stat) per second of wall time, from the first
  frame (kestravel's: from when its driver is done) to 29.5 s after it. X server: the same for
  Xvfb, which does the final copies.
frames: the clip's frame numbers read back from the screen at each paint covering the window
  (X DAMAGE on the root window; one row of pixels gives the number from the scrolling bars).
jitter: how far each interval between frames n and n + 1 on the screen is from 33.3 ms; stall:
  the longest time between two new frames, after the first second and within it (Kestravel
  seeks back to the start when the graph reports its first clock, and shows its first frame
  again).
peak memory: VmHWM of the player process (/proc/PID/status), last read before it ended.
window shown: process start to the map of its first top-level window (X SubstructureNotify);
  first frame: kestravel's from the Enter in its file dialog (driven by xdotool: right click,
  파일 열기, path, Enter), the others' from start.
logs: $work
NOTE
if ((failures > 0)); then
    log "$failures run(s) failed"
    exit 1
fi
