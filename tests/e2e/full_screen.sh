#!/bin/bash
# "풀스크린 전환" covers the whole screen, the main window included, with the letterboxed video;
# the video shows through the caption strip there; choosing it again returns to the window.
source "$(dirname "$0")/lib.sh"

clip="$WORK/clip.avi"
copy_clip blue_30s.avi "$clip"
start_display
start_player
open_file "$clip"
wait_until_fitted
main_x=$WX main_y=$WY main_w=$WW main_h=$WH

full_screen_window() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$PLAYER_PID" 2>/dev/null); do
        local X Y WIDTH HEIGHT SCREEN WINDOW
        eval "$(xdotool getwindowgeometry --shell "$w")"
        ((X == 0 && Y == 0 && WIDTH == SCREEN_W && HEIGHT == SCREEN_H)) && return 0
    done
    return 1
}
# The key colour, red 16, green 0, blue 16.
is_key_colour() { ((MEAN_R >= 8 && MEAN_R <= 24 && MEAN_G <= 6 && MEAN_B >= 8 && MEAN_B <= 24)); }

# A 4:3 picture on a 5:4 screen leaves 32-pixel bars above and below. The caption strip along
# the bottom is in the key colour: it shows the video above the lower bar and the key colour in
# the bar, across the whole width. The main window's place is covered by the picture.
covers_screen() {
    shot full
    probe full 0 $((SCREEN_H - 20)) 40 20 && is_key_colour || return 1
    probe full $((SCREEN_W - 40)) $((SCREEN_H - 20)) 40 20 && is_key_colour || return 1
    probe full 100 $((SCREEN_H - 32 - 10)) 300 8 && is_blue || return 1
    probe full "$main_x" "$main_y" "$main_w" "$main_h" && is_blue
}

window_centre
menu_command "$CX" "$CY" "$MENU_FULLSCREEN"
poll 30 full_screen_window || fail "no window covers the screen"
poll 30 covers_screen || fail "the screen is not covered by the video (last mean $MEAN)"
log "full screen covers the screen"

# Back, through the same menu shown at the cursor over the full-screen video.
menu_command $((SCREEN_W / 2)) $((SCREEN_H / 2)) "$MENU_FULLSCREEN"
back_in_window() {
    full_screen_window && return 1
    shot back
    # The bare screen beside the window again.
    probe back 0 $((SCREEN_H - 20)) 40 20
    ((MEAN_R == 0 && MEAN_G == 0 && MEAN_B == 0)) || return 1
    probe back $((main_x + FRAME + 20)) $((main_y + FRAME + 40)) 240 100
    is_blue
}
poll 30 back_in_window || fail "the video did not come back into the window"
window_geometry
((WX == main_x && WY == main_y && WW == main_w && WH == main_h)) || fail "the window moved or resized"
log "back in the window"

quit_player
