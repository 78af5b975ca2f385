#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine (run as root):
#   scripts/run.sh render   install what is missing, build, render audio
#   scripts/run.sh test     install what is missing, build, run every test
# Both are idempotent: with nothing changed they take seconds.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TORVANE_BUILD_DIR:-$here/build}"
jobs="$(nproc)"

packages=(
    juce-modules-source cmake ninja-build pkg-config g++
    libgtest-dev libbenchmark-dev libeigen3-dev
    xvfb liblilv-dev lilv-utils sox
)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

configure_and_build() {
    if [ ! -f "$build/build.ninja" ]; then
        cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
    fi
    cmake --build "$build" --parallel "$jobs"
}

case "${1:-}" in
    render)
        install_missing
        configure_and_build
        echo "Build complete. Rendering audio comes with the headless host."
        ;;
    test)
        install_missing
        configure_and_build
        ctest --test-dir "$build" --output-on-failure --parallel "$jobs"
        ;;
    *)
        echo "usage: $0 render|test" >&2
        exit 2
        ;;
esac
