#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, skipping those already there.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  qt6-base-dev                 # the editor (Qt 6 Widgets)
  fonts-noto-cjk               # Noto Serif CJK SC: a Song face with the Japanese forms too
  qt6-translations-l10n        # Qt's own Chinese: 是/否/确定, the file dialog
  libgtest-dev libgmock-dev    # tests
  libbenchmark-dev             # benchmarks
  zlib1g-dev                   # measuring a picture's compressed body before it is decoded
  libgif-dev                   # the independent LZW implementation the codec is checked against
  nlohmann-json3-dev           # reading JSON table dumps
  libcli11-dev                 # orvane-cli's command line
  help2man man-db              # the manual pages, made from --help, and checked with man
  bash-completion              # the completion script, tried in a scripted bash
  clang libclang-rt-14-dev     # fuzzing the decompressor
  xvfb xauth                   # the editor under a real X server in the tests
  openbox x11-utils            # a window manager over it, and xwininfo/xprop to see what it did
  g++-mingw-w64-x86-64-posix   # the core and orvane-cli.exe for Windows
  googletest                   # GoogleTest's sources, built for Windows
  wine64                       # running the Windows tests
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
