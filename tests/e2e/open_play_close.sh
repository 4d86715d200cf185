#!/bin/bash
# Open a clip from the popup menu's "파일 열기": the title becomes the path, the video plays in
# the window and shows through the caption strip; "종료" ends the program with exit code 0.
source "$(dirname "$0")/lib.sh"

clip="$WORK/blue clip.avi"
copy_clip blue_6s.avi "$clip"
start_display
start_player
open_file "$clip"

wait_until_fitted
SX=$((WX + FRAME)) SY=$((WY + FRAME))
surface_visible() {
    shot playing
    probe playing $((SX + 20)) $((SY + 40)) 240 100
    is_blue
}
poll 30 surface_visible || fail "no video in the window (mean $MEAN)"
log "video shown, window ${WW}x${WH}"

# The caption strip (a fifth of the first surface's height, at the bottom) lies over the lower
# part of the letterboxed picture; the video shows through it there.
strip_shows_video() {
    shot strip
    probe strip $((SX + 10)) $((SY + 240 - 40)) 264 22
    is_blue
}
poll 30 strip_shows_video || fail "the caption strip hides the video (mean $MEAN)"
log "video shows through the caption strip"

quit_player
