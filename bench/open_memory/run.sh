#!/usr/bin/env bash
# Memory held per open: the real main window (open_memory_probe) opens a file again and again
# through its popup menu and file dialog on a private Xvfb screen, once per kind of open, with
# the system's audio sink as the player has it. Prints, per kind, the growth per open of the
# live heap and of the resident size over the measured opens that follow the warm-up ones.
# No figure fails the run; only a probe failure does.
# Usage: bench/open_memory/run.sh BUILD_DIR [WARMUP MEASURED]   (defaults 20 200)
set -euo pipefail
source "$(dirname "$0")/../../scripts/xvfb.sh"
build=$(realpath "${1:?usage: bench/open_memory/run.sh BUILD_DIR [WARMUP MEASURED]}")
warmup=${2:-20} measured=${3:-200}
probe=$build/bench/open_memory/open_memory_probe
media=$build/bench-cache/open_memory
work=$build/bench-logs/open_memory
goal=5120

log() { echo "open_memory: $*" >&2; }
[[ -x $probe ]] || { log "$probe is not built"; exit 1; }
rm -rf "$work"
mkdir -p "$work" "$media"

trap stop_xvfb EXIT
start_xvfb 1280x1024 "$work" || { log "Xvfb did not start"; exit 1; }
export QT_QPA_PLATFORM=xcb

# A 4 s clip, and beside it or a non-media file 5 MB of subtitles in one of two shapes:
# 2 000 blocks of about 2.5 KB with colour tags, or 100 000 two-line blocks.
bash "$(dirname "$0")/../../scripts/make_clips.sh" --keep open-memory "$media"
clip=$media/clip.avi
large_blocks() {
    awk 'BEGIN { printf "<SAMI>\r\n<BODY>\r\n"
        for (i = 1; i <= 2000; i++) {
            printf "<SYNC Start=%d><P Class=KRCC><font color=red>", i * 50
            for (j = 0; j < 60; j++) printf "words of block %d here and </font>more ", i
            printf "\r\n" }
        printf "</BODY>\r\n</SAMI>\r\n" }'
}
two_line_blocks() {
    awk 'BEGIN { printf "<SAMI>\r\n<BODY>\r\n"
        for (i = 1; i <= 100000; i++)
            printf "<SYNC Start=%d><P Class=KRCC>line %d<br>line two\r\n", i * 10, i
        printf "</BODY>\r\n</SAMI>\r\n" }'
}
cp "$clip" "$media/large.avi"
large_blocks >"$media/large.smi"
cp "$clip" "$media/lines.avi"
two_line_blocks >"$media/lines.smi"
echo "not a media file" >"$media/broken.avi"
large_blocks >"$media/broken.smi"

declare -A figure
failures=0
# measure NAME KIND MEDIA: one probe run; its result line goes into figure[NAME,...].
measure() {
    local name=$1 kind=$2 file=$3 status=0 line key value
    log "$name: $warmup + $measured opens"
    "$probe" "$kind" "$file" "$warmup" "$measured" >"$work/$name.out" 2>"$work/$name.log" ||
        status=$?
    if ((status != 0)); then
        figure[$name,status]=failed
        failures=$((failures + 1))
        log "$name failed (status $status):"
        tail -n 20 "$work/$name.log" >&2
        return
    fi
    line=$(grep '^result ' "$work/$name.out" || true)
    for key in heap rss trimmed; do
        value=${line#* "$key"=}
        figure[$name,$key]=${value%% *}
    done
}

rows=("large|good|$media/large.avi|opened: 5 MB .smi, 2 000 blocks"
    "lines|good|$media/lines.avi|opened: 5 MB .smi, 100 000 2-line blocks"
    "failed|failed|$media/broken.avi|failed: not media, 5 MB .smi beside"
    "cancel|cancel|$clip|dialog opened and cancelled")
for row in "${rows[@]}"; do
    IFS='|' read -r name kind file _ <<<"$row"
    measure "$name" "$kind" "$file"
done

echo "Memory held per open: bytes per open over $measured opens after $warmup warm-up opens"
printf '%-44s%12s%12s%12s\n' "" "live heap" "resident" "trimmed"
for row in "${rows[@]}"; do
    IFS='|' read -r name _ _ title <<<"$row"
    printf '%-44s' "$title"
    for key in heap rss trimmed; do
        printf '%12s' "${figure[$name,status]:-${figure[$name,$key]}}"
    done
    printf '\n'
done
cat <<NOTE

goal: under $goal B/open of live heap for every kind.
live heap: bytes that malloc handed out and that are not freed (mallinfo2, every arena).
resident: VmRSS; trimmed: VmRSS once malloc_trim(0) has given free arena pages back. The
  difference between them is free memory that malloc keeps, not memory the player holds.
logs and samples (every 50 opens): $work
NOTE
if ((failures > 0)); then
    log "$failures run(s) failed"
    exit 1
fi
