#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine (run as root):
#   scripts/run.sh render   install what is missing, build, render the default
#                           phrase through every pedal type into out/
#   scripts/run.sh test     install what is missing, build, run every test:
#                           the CTest suite, then the concurrency stress tests
#                           under ThreadSanitizer, and the patch-XML fuzz cases
#                           and the stress tests under AddressSanitizer and
#                           UndefinedBehaviorSanitizer
# Both are idempotent: with nothing changed they take seconds.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TORVANE_BUILD_DIR:-$here/build}"
jobs="$(nproc)"

packages=(
    juce-modules-source cmake ninja-build pkg-config g++
    libgtest-dev libbenchmark-dev libeigen3-dev
    xvfb xauth x11-utils imagemagick fonts-dejavu-core liblilv-dev lilv-utils sox util-linux
)
# Only the tests need these: Ardour, the real host one end-to-end test saves
# and reloads a session in.
test_packages=(ardour)

# install_missing [extra packages...]
install_missing() {
    local missing=()
    for p in "${packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# configure_and_build DIR [cmake options...] [-- targets...]
configure_and_build() {
    local dir="$1"; shift
    local options=() targets=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    targets=("$@")
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${options[@]}"
    fi
    if [ ${#targets[@]} -gt 0 ]; then
        cmake --build "$dir" --parallel "$jobs" --target "${targets[@]}"
    else
        cmake --build "$dir" --parallel "$jobs"
    fi
}

sanitizer_tests() {
    local tsan="$build-tsan" asan="$build-asan"

    configure_and_build "$tsan" -DTORVANE_SANITIZER=thread -DTORVANE_BUILD_BENCHMARKS=OFF -- plugin_tests
    echo "== ThreadSanitizer: concurrent automation, audio and timers"
    # ThreadSanitizer needs the address layout it was built for; newer kernels
    # randomise more of it, so run without address-space randomisation.
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        setarch "$(uname -m)" -R "$tsan/tests/plugin_tests" --gtest_filter='*Stress.*'

    configure_and_build "$asan" -DTORVANE_SANITIZER=address+undefined -DTORVANE_BUILD_BENCHMARKS=OFF -- plugin_tests
    echo "== AddressSanitizer and UndefinedBehaviorSanitizer: state chunks, preset files and the stress tests"
    ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1" \
        "$asan/tests/plugin_tests" --gtest_filter='PatchXml*:PatchFuzz*:*Stress.*'
}

case "${1:-}" in
    render)
        install_missing
        configure_and_build "$build"
        "$build/tools/torvane_host" --output-dir "$here/out"
        ;;
    test)
        install_missing "${test_packages[@]}"
        configure_and_build "$build"
        # The editor's tests and the Standalone need a display: one virtual
        # X server serves the whole run.
        xvfb-run -a -s "-screen 0 1024x768x24" \
            ctest --test-dir "$build" --output-on-failure --parallel "$jobs"
        sanitizer_tests
        ;;
    *)
        echo "usage: $0 render|test" >&2
        exit 2
        ;;
esac
