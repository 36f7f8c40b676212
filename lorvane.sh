#!/usr/bin/env bash
# One entry point for newcomers and CI.
#   ./lorvane.sh run        install dependencies, build, and start Lorvane
#   ./lorvane.sh test       install dependencies, build, and run every test
#   ./lorvane.sh test-tsan  the threaded suites under ThreadSanitizer
#   ./lorvane.sh test-asan  the whole suite under AddressSanitizer + UBSan
#   ./lorvane.sh build      install dependencies and build only
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
JOBS=$(nproc)

build() {  # build DIR [cmake options...]
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

run_ctest() {  # run_ctest DIR [ctest options...]
  local dir=$1; shift
  (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS" "$@")
}

# The suites whose code has threads of its own.
THREADED_SUITES='test_pipeline|test_cd|test_writers|test_cli|test_app'

case "${1:-}" in
  build)
    scripts/install-deps.sh
    build build
    ;;
  run)
    scripts/install-deps.sh
    build build
    exec scripts/start.sh "$ROOT/build/bin"
    ;;
  test)
    scripts/install-deps.sh
    build build
    run_ctest build
    ;;
  test-tsan)
    scripts/install-deps.sh
    build build-tsan -DLORVANE_SANITIZE=thread -DLORVANE_BUILD_BENCH=OFF
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$ROOT/tests/sanitizers/tsan.supp" \
      run_ctest build-tsan -L "$THREADED_SUITES"
    ;;
  test-asan)
    scripts/install-deps.sh
    build build-asan -DLORVANE_SANITIZE=address -DLORVANE_BUILD_BENCH=OFF
    ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1" \
      LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizers/lsan.supp" \
      run_ctest build-asan
    ;;
  *)
    sed -n '2,8p' "$0"
    exit 2
    ;;
esac
