#!/usr/bin/env bash
# Driver for playback_probe: opens CLIP in the running player as a user does, then, when they are
# given, sizes the window to WIDTH x HEIGHT; without them the player keeps the size it gives
# itself. Right click on the video, "파일 열기" (the first item), the path typed
# into the file dialog, Enter; SIGUSR1 tells the probe the moment Enter went in.
# Environment from the probe: KV_WINDOW (main window), KV_PROBE_PID, KV_EVENTS (its event log:
# "map ID OVERRIDE X Y W H", "unmap ID", "configure ID X Y W H", "paint ...").
# Usage: open_in_kestravel.sh CLIP [WIDTH HEIGHT]
set -euo pipefail
clip=$1 width=${2:-} height=${3:-}

fail() { echo "open_in_kestravel.sh: $*" >&2; exit 1; }
events() { wc -l <"$KV_EVENTS"; }

# wait_for SECONDS AWK_CONDITION FROM_LINE: prints the first event line after FROM_LINE that
# meets the condition; false when none comes in time.
wait_for() {
    local condition=$2 from=$3 line deadline=$((SECONDS + $1))
    while ((SECONDS <= deadline)); do
        line=$(tail -n +"$((from + 1))" "$KV_EVENTS" | awk "$condition { print; exit }")
        [[ -n $line ]] && { echo "$line"; return 0; }
        sleep 0.02
    done
    return 1
}

eval "$(xdotool getwindowgeometry --shell "$KV_WINDOW")"
from=$(events)
xdotool mousemove --window "$KV_WINDOW" $((WIDTH / 2)) $((HEIGHT / 3)) click 3
wait_for 20 '$1 == "map" && $3 == 1' "$from" >/dev/null || fail "no popup menu"
from=$(events)
xdotool key Down Return
dialog_map=$(wait_for 20 '$1 == "map" && $3 == 0' "$from") || fail "no file dialog"
read -r _ dialog _ dx dy dw _ <<<"$dialog_map"
# Without a window manager the keyboard follows the pointer: keep it over the dialog.
xdotool mousemove $((dx + dw / 2)) $((dy + 10))
xdotool key ctrl+a
xdotool type --delay 5 "$clip"
from=$(events)
xdotool key Return
kill -USR1 "$KV_PROBE_PID"
wait_for 20 "\$1 == \"unmap\" && \$2 == $dialog" "$from" >/dev/null || fail "the dialog stayed"

# The player sizes its window to the video while it renders the file; once that and a frame
# are on the screen, we size it as a user would with the window border.
entered=$from
wait_for 20 '$1 == "paint"' "$entered" >/dev/null || fail "no frame painted"
[[ -n $width ]] || exit 0
wait_for 2 "\$1 == \"configure\" && \$2 == $KV_WINDOW && \$5 > $width" "$entered" >/dev/null || true
from=$(events)
xdotool windowsize "$KV_WINDOW" "$width" "$height"
wait_for 20 "\$1 == \"configure\" && \$2 == $KV_WINDOW && \$5 == $width && \$6 == $height" \
    "$from" >/dev/null || fail "the window kept its size"
