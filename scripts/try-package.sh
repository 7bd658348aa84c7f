#!/usr/bin/env bash
# Installs the Debian package into a minimal Debian 12 root, as a new user's machine would get
# it, and tries it there: apt-get pulls in what it depends on, then an ordinary user runs
# `orvane-cli --version`, `orvane-cli demo` (into ~/.local/share/orvane), `import orvane` in
# Python and the editor offscreen, started from the desktop entry's command. Needs root (chroot)
# and mmdebstrap.
#   scripts/try-package.sh [PACKAGE.deb]     (default: builds one in build/package)
set -euo pipefail
root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deb=${1:-}
if [[ -z $deb ]]; then
  "$root_dir/scripts/setup-deps.sh"
  cmake -S "$root_dir" -B "$root_dir/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$root_dir/build" -j"$(nproc)"
  (cd "$root_dir/build" && cpack -G DEB >/dev/null)
  deb=$(ls "$root_dir"/build/package/orvane_*_amd64.deb)
fi
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
command -v mmdebstrap >/dev/null || { apt-get update -qq; apt-get install -y -qq mmdebstrap >/dev/null; }

# The minimal root is made once and copied for each try.
base=${ORVANE_TRY_ROOT:-/tmp/orvane-try/base}
if [[ ! -x $base/bin/bash ]]; then
  mkdir -p "$(dirname "$base")"
  mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  mmdebstrap --variant=minbase bookworm "$base" ${mirror:+"$mirror"} >/dev/null
fi
mkdir -p /tmp/orvane-try
root=$(mktemp -d /tmp/orvane-try/run.XXXX)
cp -a "$base/." "$root/"
cp "$deb" "$root/tmp/"
for m in proc sys dev; do mkdir -p "$root/$m"; mount --bind "/$m" "$root/$m"; done
trap 'for m in dev sys proc; do umount -l "$root/$m"; done' EXIT
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

# What the new user does, written out for the root.
cat >"$root/tmp/as-user.sh" <<'USER'
set -euo pipefail
orvane-cli --version
orvane-cli demo
orvane-cli paths
# The Python module, with the package's Python (a recommended package, which apt installs).
python3 -c 'import orvane; print(orvane.__version__)'
python3 -c 'import orvane, os; img = orvane.Image(os.path.expanduser("~/.local/share/orvane/OrvaneDemo.iso")); print(len(img.table("items")), "items")'
# The editor started as the menu entry starts it, on the demo image.
command=$(sed -n 's/^Exec=//p' /usr/share/applications/io.orvane.Orvane.desktop)
status=0
QT_QPA_PLATFORM=offscreen timeout 10 ${command/\%f/$HOME/.local/share/orvane/OrvaneDemo.iso} || status=$?
[ "$status" = 124 ] || { echo "the editor stopped with status $status"; exit 1; }
echo "the editor was still running after 10 s"
ls -A "$HOME/.local/share/orvane"
USER
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 bash -euo pipefail -c "
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ./tmp/$(basename "$deb") >/dev/null
  useradd -m modder
  su - modder -c 'bash /tmp/as-user.sh'
"
echo "try-package: $(basename "$deb") installs and runs on a minimal Debian 12 root"
