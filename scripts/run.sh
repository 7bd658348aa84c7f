#!/usr/bin/env bash
# Builds the editor and starts it: on IMAGE when given, else on a generated demo image.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target orvane orvane-cli -j"$(nproc)"

image="${1:-}"
if [ -z "$image" ]; then
  mkdir -p "$root/build/demo"
  image="$root/build/demo/OrvaneDemo.iso"
  "$root/build/bin/orvane-cli" demo "$image" >/dev/null
fi
# The demo name list goes into the program directory when there is none; a user's own list is
# never replaced.
home="${ORVANE_HOME:-$root/build/bin}"
mkdir -p "$home"
"$root/build/bin/orvane-cli" demo --lists "$home" >/dev/null ||
  echo "run.sh: no demo CharList.txt in $home; the ally page shows no names there" >&2
exec "$root/build/bin/orvane" "$image"
