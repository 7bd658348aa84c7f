#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, skipping those already there.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  qt6-base-dev                 # the editor (Qt 6 Widgets)
  fonts-noto-cjk               # Noto Serif CJK SC: a Song face with the Japanese forms too
  qt6-translations-l10n        # Qt's own Chinese: 是/否/确定, the file dialog
  qt6-charts-dev qt6-svg-dev   # the growth chart and its SVG export
  libqt6opengl6-dev            # Qt Charts' CMake files ask for Qt OpenGL's
  libgtest-dev libgmock-dev    # tests
  libbenchmark-dev             # benchmarks
  zlib1g-dev                   # measuring a picture's compressed body before it is decoded
  libgif-dev                   # the independent LZW implementation the codec is checked against
  nlohmann-json3-dev           # reading JSON table dumps
  libcsv-dev                   # reading TSV and CSV as spreadsheets write them
  libssl-dev                   # the image's MD5, SHA-1 and SHA-256 (OpenSSL's libcrypto)
  libarchive-zip-perl          # crc32, which the image's CRC-32 is checked against
  cmark-gfm                    # GitHub's Markdown renderer, which changelogs are checked with
  curl ca-certificates         # fetching libcsv's source for the Windows build
  libcli11-dev                 # orvane-cli's command line
  pybind11-dev python3-dev     # the orvane Python module
  python3-pytest               # its tests
  xdelta3                      # whole-image delta patches, as mods are sent, in the mod tests
  help2man man-db              # the manual pages, made from --help, and checked with man
  bash-completion              # the completion script, tried in a scripted bash
  dpkg-dev file                # the Debian package (cpack: dpkg-shlibdeps finds its libraries)
  lintian                      # Debian's checks of the package, in the package test
  desktop-file-utils appstream # validating the desktop entry and the AppStream metadata
  clang libclang-rt-14-dev     # fuzzing the decompressor
  clang-format                 # the formatting check of the test command
  xvfb xauth                   # the editor under a real X server in the tests
  openbox x11-utils            # a window manager over it, and xwininfo/xprop to see what it did
  g++-mingw-w64-x86-64-posix   # the core and orvane-cli.exe for Windows
  googletest                   # GoogleTest's sources, built for Windows
  wine64                       # running the Windows tests
)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# libcsv for the Windows build: Debian builds it for Debian only, so its source (Debian's own
# tarball of the version libcsv-dev is, from Debian's archive, checked against its hash) is
# built with the rest of the Windows build.
libcsv=/usr/local/src/libcsv-3.0.3
if [ ! -f "$libcsv/libcsv.c" ]; then
  tarball="$(mktemp)"
  trap 'rm -f "$tarball"' EXIT
  pool=pool/main/libc/libcsv/libcsv_3.0.3+dfsg.orig.tar.gz
  # The mirror apt uses here first, then Debian's own and its snapshot archive.
  mirrors="$(awk '/^URIs:/ {print $2}' /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v security || true)"
  fetched=no
  for mirror in $mirrors http://deb.debian.org/debian http://snapshot.debian.org/archive/debian/20250520T000000Z; do
    if curl -fsSL --retry 3 -o "$tarball" "$mirror/$pool" &&
       echo "06fddfaca720a4be7603bad63eb1833bca5b6c5a69b42b1c518a02cda2a73aef  $tarball" | sha256sum -c --quiet; then
      fetched=yes
      break
    fi
  done
  [ "$fetched" = yes ] || { echo "libcsv's source could not be fetched from any mirror" >&2; exit 1; }
  $sudo mkdir -p /usr/local/src
  $sudo tar xzf "$tarball" -C /usr/local/src libcsv-3.0.3/libcsv.c libcsv-3.0.3/csv.h libcsv-3.0.3/COPYING
fi
