#!/bin/sh
# Writes the short test clips into the folder given: 320x240 at 25 fps, about 3 s, with a sine
# tone, in every container the player lists, plus broken files. Needs gst-launch-1.0 with the
# good, bad, ugly and libav plug-ins.
set -eu

out=${1:?usage: make_clips.sh OUTPUT_DIR}
mkdir -p "$out"
work=$(mktemp -d "$out/.making.XXXXXX")
trap 'rm -rf "$work"' EXIT

video="videotestsrc num-buffers=75 ! video/x-raw,width=320,height=240,framerate=25/1"
audio="audiotestsrc num-buffers=130 wave=sine ! audio/x-raw,rate=44100,channels=2 ! audioconvert"

launch() {
    gst-launch-1.0 -q "$@" >/dev/null
}

# AVI: MJPEG or MPEG-4 with MP3.
launch $video ! jpegenc ! avimux name=mux ! filesink location="$work/mjpeg_mp3.avi" \
    $audio ! lamemp3enc ! mux.
launch $video ! avenc_mpeg4 ! avimux name=mux ! filesink location="$work/mpeg4_mp3.avi" \
    $audio ! lamemp3enc ! mux.
# ASF/WMV: the avenc_* encoders stamp buffers from 1000 hours on; without a single segment
# asfdemux finds no video.
launch $video ! avenc_wmv2 ! identity single-segment=true ! asfmux name=mux \
    ! filesink location="$work/wmv2_wma2.wmv" $audio ! avenc_wmav2 ! mux.
cp "$work/wmv2_wma2.wmv" "$work/wmv2_wma2.asf"
# MPEG-1 system stream (mpegpsmux files report a short duration; mplex does not).
launch $video ! mpeg2enc format=0 ! mplex name=mux ! filesink location="$work/mpeg1_mp2.mpg" \
    $audio ! twolamemp2enc ! mux.
# One stream only.
launch $video ! jpegenc ! avimux ! filesink location="$work/video_only.avi"
launch $audio ! lamemp3enc ! avimux ! filesink location="$work/audio_only.avi"

# A video codec that no decoder knows: alone (nothing plays) and beside MP3 (the sound plays).
LC_ALL=C sed 's/MJPG/KVXX/g' "$work/video_only.avi" >"$work/unknown_codec.avi"
LC_ALL=C sed 's/MJPG/KVXX/g' "$work/mjpeg_mp3.avi" >"$work/partly_playable.avi"

# Broken files: cut inside the header (cannot be demultiplexed), cut in the middle (plays what
# it has), empty, and fixed pseudo-random bytes (no known type).
head -c 200 "$work/mjpeg_mp3.avi" >"$work/truncated.avi"
size=$(wc -c <"$work/mjpeg_mp3.avi")
head -c $((size / 2)) "$work/mjpeg_mp3.avi" >"$work/cut_in_half.avi"
: >"$work/empty.avi"
awk 'BEGIN { srand(20240101); for (i = 0; i < 65536; i++) printf "%c", 1 + int(rand() * 255) }' \
    >"$work/random.avi"

mv -f "$work"/* "$out"/
