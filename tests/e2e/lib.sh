# Shared steps of the end-to-end scripts: a private X server, the real binary, xdotool and
# screenshots. Sourced with: KESTRAVEL PIXEL_PROBE WORKDIR CLIP_DIR as $1 $2 $3 $4 (CLIP_DIR:
# the tests' generated clips, scripts/make_clips.sh).
# Nothing here waits a fixed time for a result: every wait polls for a condition, with a generous
# bound, so a slow machine only makes the run longer.

set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"

KESTRAVEL=$1
PIXEL_PROBE=$2
WORK=$3
CLIPS=$4

rm -rf "$WORK"
mkdir -p "$WORK"

SCREEN_W=1280
SCREEN_H=1024
# The main window's own sizing frame (TForm's default thickness) around the client area.
FRAME=4
PLAYER_PID=""
WID=""

log() { echo "[$(date +%T)] $*" >&2; }
fail() {
    log "FAIL: $*"
    if [[ -n "${DISPLAY:-}" ]]; then
        import -window root "$WORK/failure.png" 2>/dev/null || true
        log "screen at failure: $WORK/failure.png"
    fi
    [[ -f "$WORK/player.log" ]] && { log "player output:"; cat "$WORK/player.log" >&2; }
    exit 1
}

cleanup() {
    [[ -n "$PLAYER_PID" ]] && kill "$PLAYER_PID" 2>/dev/null || true
    stop_xvfb
}
trap cleanup EXIT

# poll SECONDS COMMAND...: runs COMMAND until it succeeds; false when SECONDS pass first.
poll() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    while ((SECONDS < deadline)); do
        if "$@"; then return 0; fi
        sleep 0.2
    done
    return 1
}

start_display() {
    start_xvfb "${SCREEN_W}x${SCREEN_H}" "$WORK" || fail "Xvfb did not start"
    export QT_QPA_PLATFORM=xcb
    log "display $DISPLAY"
}

# copy_clip NAME PATH: the generated clip NAME at PATH (blue_6s.avi, blue_30s.avi: 320 x 240 solid
# blue MJPEG with MP3 sound).
copy_clip() {
    cp "$CLIPS/$1" "$2" || fail "no clip $CLIPS/$1"
}

start_player() {
    (cd "$WORK" && exec "$KESTRAVEL") >"$WORK/player.log" 2>&1 &
    PLAYER_PID=$!
    poll 30 find_main_window || fail "the main window did not appear"
    log "main window $WID"
}

find_main_window() {
    WID=$(xdotool search --onlyvisible --pid "$PLAYER_PID" --name '^Kestravel$' 2>/dev/null | head -n1)
    [[ -n "$WID" ]]
}

visible_windows() { xdotool search --onlyvisible --pid "$PLAYER_PID" 2>/dev/null | wc -l; }

window_name_is() { [[ "$(xdotool getwindowname "$WID" 2>/dev/null)" == "$1" ]]; }

# Sets WX WY WW WH to the main window's outer geometry on the screen.
window_geometry() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$WID")"
    WX=$X WY=$Y WW=$WIDTH WH=$HEIGHT
}

more_windows_than() { (($(visible_windows) > $1)); }

# menu_command X Y DOWNS: right click at X,Y on the screen, then Down DOWNS times and Return.
menu_command() {
    local x=$1 y=$2 downs=$3
    local before
    before=$(visible_windows)
    xdotool mousemove "$x" "$y"
    xdotool click 3
    poll 20 more_windows_than "$before" || fail "the popup menu did not open"
    local keys=()
    for ((i = 0; i < downs; i++)); do keys+=(Down); done
    xdotool key --delay 80 "${keys[@]}" Return
}

# Menu positions counted in Down presses (the separator is skipped).
MENU_OPEN=1
MENU_CONTROL=2
MENU_FULLSCREEN=3
MENU_CLOSE=7

window_centre() {
    window_geometry
    CX=$((WX + WW / 2))
    CY=$((WY + WH / 2))
}

# A visible window of the player that is neither the main window nor a menu (menus carry the
# application's name); sets DIALOG.
find_dialog() {
    local w
    DIALOG=""
    for w in $(xdotool search --onlyvisible --pid "$PLAYER_PID" 2>/dev/null); do
        [[ "$w" == "$WID" ]] && continue
        [[ "$(xdotool getwindowname "$w" 2>/dev/null)" == "$(basename "$KESTRAVEL")" ]] && continue
        DIALOG=$w
    done
    [[ -n "$DIALOG" ]]
}

# open_file PATH: "파일 열기", type the path in the dialog, Enter; waits for the title.
open_file() {
    local path=$1
    window_centre
    menu_command "$CX" "$CY" "$MENU_OPEN"
    poll 30 find_dialog || fail "the open dialog did not appear"
    local X Y WIDTH HEIGHT SCREEN WINDOW
    # Without a window manager the keyboard follows the pointer; keep it over the dialog.
    eval "$(xdotool getwindowgeometry --shell "$DIALOG")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 10))
    xdotool key --delay 20 ctrl+a
    xdotool type --delay 20 "$path"
    xdotool key Return
    poll 30 window_name_is "$path" || fail "the title did not become $path"
    log "opened $path"
}

# The size report of a 320 x 240 clip fits the client area to 284 x 240 (the width less 36).
window_fits_clip() {
    window_geometry
    ((WW == 284 + 2 * FRAME && WH == 240 + 2 * FRAME))
}
wait_until_fitted() {
    poll 30 window_fits_clip || fail "window ${WW}x${WH}, not fitted to the video"
}

shot() { import -window root "$WORK/$1.png"; }

# probe NAME X Y W H: stats of a region of screenshot NAME, as shell variables
# YELLOW BBOX (x0,y0,x1,y1) MEAN (r,g,b) DARK.
probe() {
    local line
    line=$("$PIXEL_PROBE" stats "$WORK/$1.png" "$2" "$3" "$4" "$5")
    YELLOW=$(sed 's/.*yellow=\([0-9]*\).*/\1/' <<<"$line")
    BBOX=$(sed 's/.*bbox=\([-0-9,]*\).*/\1/' <<<"$line")
    MEAN=$(sed 's/.*mean=\([0-9,]*\).*/\1/' <<<"$line")
    DARK=$(sed 's/.*dark=\([0-9]*\).*/\1/' <<<"$line")
    IFS=, read -r MEAN_R MEAN_G MEAN_B <<<"$MEAN"
    IFS=, read -r BB_X0 BB_Y0 BB_X1 BB_Y1 <<<"$BBOX"
}

# Mostly the clip's blue: the video is painted there.
is_blue() { ((MEAN_B > 150 && MEAN_R < 80 && MEAN_G < 80)); }

quit_player() {
    window_centre
    menu_command "$CX" "$CY" "$MENU_CLOSE"
    local deadline=$((SECONDS + 30))
    while kill -0 "$PLAYER_PID" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.2; done
    kill -0 "$PLAYER_PID" 2>/dev/null && fail "the player did not end after 종료"
    local rc=0
    wait "$PLAYER_PID" || rc=$?
    PLAYER_PID=""
    ((rc == 0)) || fail "exit code $rc after 종료"
    log "ended with exit code 0"
}
