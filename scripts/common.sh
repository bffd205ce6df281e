# Shared by ./run, ./test and .ci/run: package installation and the build.
# shellcheck shell=bash

KEEPSNAP_PACKAGES=(
    build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
    qt6-base-dev qt6-base-dev-tools qt6-pdf-dev libqt6svg6
    libglib2.0-dev libicu-dev zlib1g-dev libxcb1-dev libxcb-xfixes0-dev libxcb-res0-dev libxcb-randr0-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth openbox xclip xdotool x11-utils imagemagick
    dbus-x11 at-spi2-core python3 python3-pyatspi adwaita-icon-theme
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs only what is missing, so a second run costs nothing.
ensure_packages() {
    local missing=()
    local p
    for p in "${KEEPSNAP_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# configure_keepsnap DIR [extra cmake arguments…]
configure_keepsnap() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

# build DIR [extra cmake arguments…]: everything, tests and benchmarks included.
build_keepsnap() {
    configure_keepsnap "$@"
    cmake --build "$1" --parallel "$(nproc)"
}

# start_private_display: starts an Xvfb of its own and openbox on it, exports DISPLAY and sets
# KEEPSNAP_XVFB_PID and KEEPSNAP_WM_PID; the caller ends them.
start_private_display() {
    # Xvfb picks a free display itself (-displayfd), so concurrent runs never share one.
    local numberfile
    numberfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$numberfile" >/dev/null 2>&1 &
    KEEPSNAP_XVFB_PID=$!
    local i
    for i in $(seq 1 100); do
        [ -s "$numberfile" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(head -n 1 "$numberfile")"
    rm -f "$numberfile"
    for i in $(seq 1 100); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
    openbox >/dev/null 2>&1 &
    KEEPSNAP_WM_PID=$!
    # Let the window manager take the root before the first test maps a window.
    for i in $(seq 1 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
}

# Starts Xvfb and openbox when no display is set; they end with the calling script.
ensure_display() {
    [ -n "${DISPLAY:-}" ] && return 0
    start_private_display
    trap 'kill $KEEPSNAP_WM_PID $KEEPSNAP_XVFB_PID 2>/dev/null || true' EXIT
}
