#!/usr/bin/env bash
# The Debian package, as a user gets it: built with cpack, its files listed, its desktop entry and
# AppStream metadata validated, and the programs run from the unpacked tree under a read-only
# prefix, where every file they make must land in the user's data directory.
#   package-check.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "package-check: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/out/orvane_*_amd64.deb) || fail "no orvane_<version>_amd64.deb"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
for f in /usr/bin/orvane /usr/bin/orvane-cli /usr/lib/orvane/modules/orvane_growth_chart.so \
         /usr/share/applications/io.orvane.Orvane.desktop /usr/share/metainfo/io.orvane.Orvane.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/orvane.svg /usr/share/man/man1/orvane-cli.1.gz /usr/share/man/man1/orvane.1.gz \
         /usr/share/bash-completion/completions/orvane-cli /usr/share/doc/orvane/README.md \
         /usr/share/doc/orvane/LICENSE /usr/share/doc/orvane/copyright /usr/share/doc/orvane/changelog.gz /usr/share/orvane/CharList.txt /usr/share/orvane/EnemyList.txt \
         /usr/lib/python3/dist-packages/orvane.pyi; do
  grep -qx "$f" "$work/files" || fail "the package lacks $f"
done
for size in 16 24 32 48 64 128 256; do
  grep -qx "/usr/share/icons/hicolor/${size}x${size}/apps/orvane.png" "$work/files" || fail "no ${size}px icon"
done
# Nothing of the build (tests, benchmarks, generators) ships.
if grep -E 'test|bench|make_' "$work/files"; then fail "build-only files in the package"; fi

# Debian's own checks of a package: not one error or warning.
lintian --allow-root --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian"; }
[[ $(dpkg-deb -f "$deb" Recommends) == *bash-completion* ]] || fail "Recommends lacks bash-completion"

depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 libcsv3 fonts-noto-cjk qt6-translations-l10n; do
  [[ $depends == *"$p"* ]] || fail "Depends lacks $p: $depends"
done
[[ -n $(dpkg-deb -f "$deb" Maintainer) ]] || fail "no Maintainer"

root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/io.orvane.Orvane.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.orvane.Orvane.metainfo.xml" >"$work/as.log" 2>&1 ||
  { cat "$work/as.log" >&2; fail "appstreamcli validate"; }
grep -q '^Exec=orvane %f$' "$root/usr/share/applications/io.orvane.Orvane.desktop" || fail "Exec line"

# The installed programs, under a prefix nobody may write to.
chmod -R a-w "$root"
(cd "$root" && find . | sort) >"$work/before"
home="$work/home"
mkdir -p "$home"
run() { env -u ORVANE_HOME -u XDG_DATA_HOME HOME="$home" "$@"; }
data="$home/.local/share/orvane"
run "$root/usr/bin/orvane-cli" --version | grep -q '^orvane-cli 2\.' || fail "--version"
run "$root/usr/bin/orvane-cli" paths >"$work/paths"
grep -qx "home: $data (the user's data directory: the program is installed)" "$work/paths" ||
  { cat "$work/paths" >&2; fail "paths did not choose the user's directory"; }
grep -qx "demo lists: $root/usr/share/orvane" "$work/paths" || fail "paths: demo lists"
run "$root/usr/bin/orvane-cli" demo >/dev/null
for f in OrvaneDemo.iso CharList.txt EnemyList.txt; do [[ -f $data/$f ]] || fail "demo: no $data/$f"; done
cmp "$data/CharList.txt" "$root/usr/share/orvane/CharList.txt" || fail "the demo list differs from the shipped one"
run "$root/usr/bin/orvane-cli" dump items "$data/OrvaneDemo.iso" -o "$work/items.tsv"
# An edit journals into the user's directory.
awk -F'\t' -v OFS='\t' 'NR == 2 { $4 = ($4 == 7 ? 8 : 7) } 1' "$work/items.tsv" >"$work/edited.tsv"
run "$root/usr/bin/orvane-cli" apply "$data/OrvaneDemo.iso" "$work/edited.tsv" >/dev/null
ls "$data/Journal/"* >/dev/null || fail "no journal in $data"
# The Python module, where Debian's Python finds it below /usr: it keeps its files where the
# installed orvane-cli does, and its edits go into the same journal.
module=$(ls "$root"/usr/lib/python3/dist-packages/orvane.cpython-*.so) || fail "no orvane module"
[[ $(dpkg-deb -f "$deb" Recommends) == *python3* ]] || fail "Recommends lacks python3"
run env PYTHONPATH="$(dirname "$module")" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c '
import orvane, sys
img = orvane.Image(sys.argv[1])
assert img.home == sys.argv[2], img.home
with img.edit("package check") as e:
    e.table("items")[2].price = 1234
print(orvane.__version__, [h.operation for h in img.history()][0])
' "$data/OrvaneDemo.iso" "$data" >"$work/python.out" || fail "import orvane"
grep -qx "2.0 package check" "$work/python.out" || { cat "$work/python.out" >&2; fail "the module's edit"; }
# ORVANE_HOME still wins.
ORVANE_HOME="$work/elsewhere" "$root/usr/bin/orvane-cli" paths | grep -qx "home: $work/elsewhere (ORVANE_HOME)" ||
  fail "ORVANE_HOME did not win"
# The editor, offscreen, on the demo image: still running after its start (no crash, no
# question left waiting for an answer is not told apart here: the lists are already there).
status=0
run env QT_QPA_PLATFORM=offscreen timeout 5 "$root/usr/bin/orvane" "$data/OrvaneDemo.iso" >"$work/editor.log" 2>&1 ||
  status=$?
[[ $status == 124 ]] || { cat "$work/editor.log" >&2; fail "the editor stopped with status $status"; }
(cd "$root" && find . | sort) >"$work/after"
cmp -s "$work/before" "$work/after" || fail "the programs wrote into the install prefix"
echo "package-check: $(basename "$deb") passes"
