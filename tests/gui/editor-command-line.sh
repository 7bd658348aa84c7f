#!/usr/bin/env bash
# The editor answers --help, --version and a wrong command line before it needs a window
# system: run here with no display at all, each case ends with its own status and text.
# Usage: editor-command-line.sh ORVANE
set -u
orvane=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
out=$(mktemp) err=$(mktemp)
# status | what standard output holds | what standard error holds | the arguments
cases=(
    "0|^Orvane 2\.[0-9]+ \([0-9a-f]{7,}|^$|--version"
    "0|^Orvane 2\.[0-9]+|^$|-v"
    "0|--home <目录>|^$|--help"
    "0|--home <目录>|^$|-h"
    "0|--home <目录>|^$|--help-all"
    "0|^Orvane 2\.|^$|-platform offscreen --version"
    "2|^$|^orvane: 未知选项“frob”。|--frob"
    "2|^$|^orvane: 未知选项“x”。|-x game.iso"
    "2|^$|--home|--home"
    "2|^$|只能打开一个镜像|a.iso b.iso"
)
for row in "${cases[@]}"; do
    IFS='|' read -r status stdout stderr args <<<"$row"
    # shellcheck disable=SC2086
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR=/tmp "$orvane" $args \
        >"$out" 2>"$err"
    got=$?
    [ "$got" = "$status" ] || fail "orvane $args: status $got, expected $status ($(head -c 300 "$err"))"
    for stream in "out|$stdout" "err|$stderr"; do
        file=${stream%%|*} pattern=${stream#*|}
        [ "$file" = out ] && file=$out || file=$err
        if [ "$pattern" = "^$" ]; then
            [ ! -s "$file" ] || fail "orvane $args: '$(head -c 300 "$file")' where nothing was expected"
        else
            grep -qE -- "$pattern" "$file" || fail "orvane $args: '$(head -c 300 "$file")' lacks '$pattern'"
        fi
    done
done
rm -f "$out" "$err"
[ $failures -eq 0 ] && echo "the editor's command line: all well"
exit $((failures > 0))
