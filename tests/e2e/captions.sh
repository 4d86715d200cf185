#!/bin/bash
# A 6 s clip with a ".smi" of three Korean blocks in code page 949 beside it: each block comes up
# as yellow text in the caption strip once its time has passed, the two one-line blocks as
# different glyphs (Hangul, not the same box for every character), the third on two lines.
source "$(dirname "$0")/lib.sh"

clip="$WORK/clip.avi"
copy_clip blue_6s.avi "$clip"
iconv -f UTF-8 -t CP949 >"$WORK/clip.smi" <<'SAMI' || fail "could not write clip.smi"
<SAMI>
<HEAD><TITLE>시험</TITLE></HEAD>
<BODY>
<SYNC Start=1000><P Class=KRCC>가나다
<SYNC Start=2500><P Class=KRCC>라마바
<SYNC Start=4000><P Class=KRCC>사아자<br>차카타
</BODY>
</SAMI>
SAMI
start_display
start_player
open_file "$clip"
wait_until_fitted
SX=$((WX + FRAME)) SY=$((WY + FRAME))

# The strip: the lower 100 rows of the 240-high surface.
STRIP_Y=$((SY + 140))
caption_in() {
    shot "$1"
    probe "$1" "$SX" "$STRIP_Y" 284 100
    ((YELLOW > 30))
}
bbox_height() { echo $((BB_Y1 - BB_Y0 + 1)); }

poll 30 caption_in first || fail "block 1 never came up"
first_height=$(bbox_height)
log "block 1: $YELLOW yellow pixels, bbox $BBOX"

differs_from_first() {
    caption_in second || return 1
    local diff
    diff=$("$PIXEL_PROBE" maskdiff "$WORK/first.png" "$WORK/second.png" "$SX" "$STRIP_Y" 284 100)
    awk -v d="$diff" 'BEGIN { exit !(d > 0.3) }'
}
poll 30 differs_from_first || fail "block 2 never replaced block 1"
second_height=$(bbox_height)
log "block 2: $YELLOW yellow pixels, bbox $BBOX"
((second_height <= first_height + 3 && first_height <= second_height + 3)) ||
    fail "blocks 1 and 2 differ in height ($first_height, $second_height)"

two_lines() { caption_in third && (($(bbox_height) > first_height * 8 / 5)); }
poll 30 two_lines || fail "block 3 never came up on two lines"
log "block 3: $YELLOW yellow pixels, bbox $BBOX"

quit_player
