# Starting and watching the keepsnap binary, for the scripts that measure it as a process.
# shellcheck shell=bash

# A private runtime folder (single-instance socket) and preferences for each launch.
KEEPSNAP_RUN_HOME=$(mktemp -d)
trap 'kill $KEEPSNAP_WM_PID $KEEPSNAP_XVFB_PID 2>/dev/null || true; rm -rf "$KEEPSNAP_RUN_HOME"' EXIT

now_ns() { date +%s%N; }

# start_keepsnap: starts the binary with a fresh runtime folder and preferences; sets APP_PID.
start_keepsnap() {
    rm -rf "$KEEPSNAP_RUN_HOME"/*
    mkdir -p "$KEEPSNAP_RUN_HOME/run" "$KEEPSNAP_RUN_HOME/config"
    chmod 700 "$KEEPSNAP_RUN_HOME/run"
    XDG_RUNTIME_DIR=$KEEPSNAP_RUN_HOME/run XDG_CONFIG_HOME=$KEEPSNAP_RUN_HOME/config \
        "$KEEPSNAP_BUILD/src/app/keepsnap" >/dev/null 2>&1 &
    APP_PID=$!
}

stop_keepsnap() {
    kill "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
}

# The id of the visible main window, once it is mapped (polls every few milliseconds).
wait_for_window() {
    local id
    for _ in $(seq 1 2000); do
        id=$(xdotool search --onlyvisible --pid "$APP_PID" --class keepsnap 2>/dev/null | head -1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# CPU time (user + system) of APP_PID so far, in clock ticks.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$APP_PID/stat"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
