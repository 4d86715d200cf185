# The one starter of a private X server for the scripts that drive real windows (the end-to-end
# tests, the playback and memory benchmarks). Source it, then:
#   start_xvfb WIDTHxHEIGHT DIR   starts Xvfb at that size and 24-bit depth on a display number
#                                 of its own choosing, so runs may go side by side; exports
#                                 DISPLAY, unsets WAYLAND_DISPLAY and sets XVFB_PID. Its log is
#                                 DIR/xvfb.log. Fails, with the log on stderr, when the server
#                                 does not come up.
#   stop_xvfb                     ends it (nothing when none runs)
XVFB_PID=""

start_xvfb() {
    local size=$1 dir=$2 number=""
    local announced=$dir/xvfb.display
    rm -f "$announced"
    mkfifo "$announced"
    # Xvfb writes the display number to the pipe once it accepts clients, and closes it; when it
    # ends first, the read sees the pipe closed.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$announced" >"$dir/xvfb.log" 2>&1 &
    XVFB_PID=$!
    read -r -t 30 number <"$announced" || true
    rm -f "$announced"
    if [[ -z $number ]]; then
        echo "Xvfb did not start:" >&2
        cat "$dir/xvfb.log" >&2
        stop_xvfb
        return 1
    fi
    export DISPLAY=":$number"
    unset WAYLAND_DISPLAY
}

stop_xvfb() {
    if [[ -n $XVFB_PID ]]; then
        kill "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=""
    fi
}
