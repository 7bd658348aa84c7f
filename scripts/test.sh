#!/usr/bin/env bash
# Checks the formatting, then builds everything, with every warning an error, and runs every
# test: the full build (core, editor, command line), then
# the core alone, without Qt, under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# core and orvane-cli.exe built for Windows (mingw-w64) with their tests under Wine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/setup-deps.sh"

# The sources as clang-format writes them (.clang-format): a file it would change fails the
# run, with the change shown.
find "$root/src" "$root/tests" "$root/bench" "$root/tools" "$root/fuzz" \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run -Werror

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_WERROR=ON >/dev/null
cmake --build "$root/build" -j"$jobs"
ctest --test-dir "$root/build" --output-on-failure -j"$jobs"

cmake -S "$root" -B "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug \
  -DORVANE_GUI=OFF -DORVANE_BENCH=OFF -DORVANE_SANITIZE=ON -DORVANE_WERROR=ON >/dev/null
cmake --build "$root/build-sanitize" -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-sanitize" --output-on-failure -j"$jobs"

win="$root/build-windows"
cmake -S "$root" -B "$win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_GUI=OFF -DORVANE_BENCH=OFF -DORVANE_WERROR=ON >/dev/null
cmake --build "$win" -j"$jobs"
# Wine's first start makes its prefix, which takes a while: done once here, and one server kept
# for the whole run, so that each test process starts in a fraction of a second. No Mono or
# Gecko is wanted (nor offered for download).
export WINEPREFIX="$win/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine_dir=/usr/lib/wine
mkdir -p "$WINEPREFIX"
"$wine_dir/wineserver64" -k 2>/dev/null || true  # a server left by an earlier run
"$wine_dir/wineserver64" -p
trap '"$wine_dir/wineserver64" -k 2>/dev/null || true' EXIT
"$wine_dir/wine64" wineboot --init 2>/dev/null
ctest --test-dir "$win" --output-on-failure -j"$jobs"
