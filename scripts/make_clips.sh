#!/usr/bin/env bash
# The one generator of the clips that the tests and the benchmarks play. Writes one set of clips
# into a folder; each clip comes out of gst-launch-1.0 through a temporary name, so a failed run
# leaves no half-written clip. Needs the good, bad, ugly and libav plug-ins.
#
# Usage: make_clips.sh [--keep] SET DIR
#   --keep       clips already in DIR stay (a cache); otherwise every clip is written anew
#   tests        the component, player and end-to-end tests' clips (the build writes them into
#                tests/support's clip folder, KV_CLIP_DIR)
#   playback     the playback benchmark's 30 s, 30 fps clips (900 frames)
#   open-memory  the clip of the memory-per-open benchmark
set -euo pipefail

keep=""
if [[ ${1:-} == --keep ]]; then
    keep=1
    shift
fi
set_name=${1:?usage: make_clips.sh [--keep] SET DIR}
out=${2:?usage: make_clips.sh [--keep] SET DIR}
mkdir -p "$out"

# clip NAME ELEMENT...: runs the pipeline, in which @OUT@ stands for the file it writes, into
# DIR/NAME.
clip() {
    local target=$out/$1
    shift
    if [[ -n $keep ]]; then
        [[ -s $target ]] && return 0
        echo "generating $target" >&2
    fi
    gst-launch-1.0 -q "${@//@OUT@/"$target.part"}" >/dev/null
    mv -f "$target.part" "$target"
}

# 320x240 at 25 fps, about 3 s, with a sine tone, in every container the player lists; broken
# files; the frame tests' lossless colour bars; the end-to-end tests' solid blue clips.
tests_set() {
    local video=(videotestsrc num-buffers=75 ! video/x-raw,width=320,height=240,framerate=25/1)
    local audio=(audiotestsrc num-buffers=130 wave=sine ! audio/x-raw,rate=44100,channels=2
        ! audioconvert)

    # AVI: MJPEG or MPEG-4 with MP3.
    clip mjpeg_mp3.avi "${video[@]}" ! jpegenc ! avimux name=mux ! filesink location=@OUT@ \
        "${audio[@]}" ! lamemp3enc ! mux.
    clip mpeg4_mp3.avi "${video[@]}" ! avenc_mpeg4 ! avimux name=mux ! filesink location=@OUT@ \
        "${audio[@]}" ! lamemp3enc ! mux.
    # ASF/WMV: the avenc_* encoders stamp buffers from 1000 hours on; without a single segment
    # asfdemux finds no video.
    clip wmv2_wma2.wmv "${video[@]}" ! avenc_wmv2 ! identity single-segment=true ! asfmux name=mux \
        ! filesink location=@OUT@ "${audio[@]}" ! avenc_wmav2 ! mux.
    cp "$out/wmv2_wma2.wmv" "$out/wmv2_wma2.asf"
    # MPEG-1 system stream (mpegpsmux files report a short duration; mplex does not).
    clip mpeg1_mp2.mpg "${video[@]}" ! mpeg2enc format=0 ! mplex name=mux ! filesink location=@OUT@ \
        "${audio[@]}" ! twolamemp2enc ! mux.
    # One stream only.
    clip video_only.avi "${video[@]}" ! jpegenc ! avimux ! filesink location=@OUT@
    clip audio_only.avi "${audio[@]}" ! lamemp3enc ! avimux ! filesink location=@OUT@

    # A video codec that no decoder knows: alone (nothing plays) and beside MP3 (the sound plays).
    LC_ALL=C sed 's/MJPG/KVXX/g' "$out/video_only.avi" >"$out/unknown_codec.avi"
    LC_ALL=C sed 's/MJPG/KVXX/g' "$out/mjpeg_mp3.avi" >"$out/partly_playable.avi"

    # Broken files: cut inside the header (cannot be demultiplexed), cut in the middle (plays
    # what it has), empty, and fixed pseudo-random bytes (no known type).
    head -c 200 "$out/mjpeg_mp3.avi" >"$out/truncated.avi"
    local size
    size=$(wc -c <"$out/mjpeg_mp3.avi")
    head -c $((size / 2)) "$out/mjpeg_mp3.avi" >"$out/cut_in_half.avi"
    : >"$out/empty.avi"
    awk 'BEGIN { srand(20240101); for (i = 0; i < 65536; i++) printf "%c", 1 + int(rand() * 255) }' \
        >"$out/random.avi"

    # The frame tests: ten frames of the colour bars in each decoder format they paint, lossless
    # (FFV1 in Matroska), so a decoded frame must match the bars drawn in RGB but for rounding;
    # and MPEG-4 at 640x480 and 240 fps, a stream past 1080p30's pixel rate.
    local format
    for format in I420 Y42B Y444 I420_10LE I422_10LE Y444_10LE I420_12LE GBR_10LE BGRx; do
        clip "bars-$format.mkv" videotestsrc pattern=smpte num-buffers=10 \
            ! "video/x-raw,format=$format,width=320,height=240,framerate=25/1" \
            ! avenc_ffv1 ! matroskamux ! filesink location=@OUT@
    done
    clip fast_mpeg4.avi videotestsrc num-buffers=24 ! video/x-raw,width=640,height=480,framerate=240/1 \
        ! avenc_mpeg4 ! avimux ! filesink location=@OUT@

    # The end-to-end tests: 320x240 solid blue MJPEG at 30 fps with quiet MP3 sound, 6 and 30 s.
    local seconds
    for seconds in 6 30; do
        clip "blue_${seconds}s.avi" \
            videotestsrc num-buffers=$((seconds * 30)) pattern=solid-color foreground-color=0xff0000ff \
            ! video/x-raw,width=320,height=240,framerate=30/1 ! jpegenc ! queue ! avimux name=mux \
            ! filesink location=@OUT@ \
            audiotestsrc num-buffers=$((seconds * 44100 / 1024 + 1)) samplesperbuffer=1024 volume=0.05 \
            ! audio/x-raw,rate=44100 ! audioconvert ! lamemp3enc ! queue ! mux.
    done
}

# The playback benchmark's clips:
#   bars-1080p-h264-aac.mp4   1920x1080 8-bit 4:2:0 x264 + AAC in MP4
#   bars-1080p-h264.mp4       the same picture, no sound
#   bars-720p-h264.mp4        1280x720, no sound
#   bars-2160p-h264.mp4       3840x2160, no sound
#   bars-720p-mpeg4-mp3.avi   1280x720 MPEG-4 part 2 + MP3 in AVI
# The picture, drawn at 1920x1080 and scaled to each clip's size: colour bars scrolling 8 pixels
# a frame to the left with a running clock, so every frame differs and the decoders do real work,
# and a fixed black strip 16 pixels wide at the centre (x 952..967, y 300..599) that the probe
# measures the scroll against (bench/playback/frame_index.h).
playback_set() {
    local frames=900
    local audio=(audiotestsrc num-buffers=$((frames / 3)) samplesperbuffer=4800 wave=sine freq=440
        ! audio/x-raw,rate=48000,channels=2)

    have() { gst-inspect-1.0 "$1" >/dev/null 2>&1; }
    aac_encoder() {
        local e
        for e in avenc_aac voaacenc fdkaacenc; do
            if have "$e"; then echo "$e"; return; fi
        done
        echo "make_clips.sh: no AAC encoder (avenc_aac, voaacenc or fdkaacenc)" >&2
        return 1
    }

    # encode NAME WIDTH HEIGHT MUXER VIDEO_ENCODER [AUDIO_ENCODER]: the picture at WIDTHxHEIGHT
    # through its encoder (and the tone through its own, when given; each one string of
    # elements) into MUXER.
    encode() {
        local name=$1 width=$2 height=$3 muxer=$4 video_encoder=$5 audio_encoder=${6:-}
        local sound=()
        # shellcheck disable=SC2206  # the encoder string is an element list, split on purpose
        [[ -n $audio_encoder ]] && sound=("${audio[@]}" ! $audio_encoder ! mux.)
        # shellcheck disable=SC2086
        clip "$name" "$muxer" name=mux ! filesink location=@OUT@ \
            compositor name=comp background=black sink_1::xpos=952 sink_1::ypos=300 \
            ! video/x-raw,width=1920,height=1080 ! videoconvert ! timeoverlay "font-desc=Sans 60" ! videoscale \
            ! video/x-raw,width="$width",height="$height",format=I420 ! $video_encoder ! queue ! mux. \
            videotestsrc num-buffers=$frames pattern=smpte horizontal-speed=8 \
            ! video/x-raw,width=1920,height=1080,framerate=30/1 ! comp. \
            videotestsrc num-buffers=$frames pattern=black \
            ! video/x-raw,width=16,height=300,framerate=30/1 ! comp. \
            "${sound[@]}"
    }

    h264() { echo "x264enc bitrate=$1 speed-preset=fast ! h264parse"; }

    local aac
    aac=$(aac_encoder)
    encode bars-1080p-h264-aac.mp4 1920 1080 mp4mux "$(h264 8000)" "$aac ! aacparse"
    encode bars-1080p-h264.mp4 1920 1080 mp4mux "$(h264 8000)"
    encode bars-720p-h264.mp4 1280 720 mp4mux "$(h264 4000)"
    encode bars-2160p-h264.mp4 3840 2160 mp4mux "$(h264 24000)"
    encode bars-720p-mpeg4-mp3.avi 1280 720 avimux "avenc_mpeg4 bitrate=4000000" \
        "lamemp3enc target=bitrate bitrate=192 ! mpegaudioparse"
}

# The memory-per-open benchmark's clip: 320x240 MJPEG at 25 fps with MP3, 4 s.
open_memory_set() {
    clip clip.avi videotestsrc num-buffers=100 ! video/x-raw,width=320,height=240,framerate=25/1 \
        ! jpegenc ! avimux name=mux ! filesink location=@OUT@ \
        audiotestsrc num-buffers=170 ! audio/x-raw,rate=44100,channels=2 ! audioconvert \
        ! lamemp3enc ! mux.
}

case $set_name in
tests) tests_set ;;
playback) playback_set ;;
open-memory) open_memory_set ;;
*)
    echo "make_clips.sh: no clip set '$set_name' (tests, playback, open-memory)" >&2
    exit 2
    ;;
esac
