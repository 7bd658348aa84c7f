#!/usr/bin/env bash
# The manual pages render without a warning and say what the programs say; the bash completion
# completes commands, options, table names and files.
# Usage: manpages-and-completion.sh BIN_DIR MAN_DIR COMPLETION_SCRIPT
set -u
bin=$1 man=$2 script=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

pages="$man/orvane-cli.1"
[ -x "$bin/orvane" ] && pages="$pages $man/orvane.1"  # the editor's page where the editor is built
for page in $pages; do
    [ -f "$page" ] || { fail "$page missing"; continue; }
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
done
text=$(MANWIDTH=100 man -l "$man/orvane-cli.1" 2>/dev/null)
for expected in "orvane-cli 2.0" "patch export" "lzw decompress" "fields [OPTIONS] TABLE [FIELD]" "--force" "--dry-run" "standard input"; do
    grep -qF -- "$expected" <<<"$text" || fail "orvane-cli.1 does not say '$expected'"
done
if [ -x "$bin/orvane" ]; then
    grep -qF -- "--home" <<<"$(MANWIDTH=100 man -l "$man/orvane.1" 2>/dev/null)" || fail "orvane.1 does not say --home"
fi

complete_words() {  # the words on the line, the last one being completed
    PATH="$bin:$PATH" bash -c '
        source "$0"
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        _orvane_cli
        [ ${#COMPREPLY[@]} -eq 0 ] || printf "%s\n" "${COMPREPLY[@]}"' "$script" "$@"
}
dir=$(mktemp -d)
touch "$dir/game.iso"
check() {  # expected words, then the line
    local expected=$1; shift
    local got
    got=$(complete_words "$@" | sort | tr '\n' ' ')
    [ "$got" = "$expected" ] || fail "completing '$*': got '$got', expected '$expected'"
}
check "demo diff dump " orvane-cli d
check "items " orvane-cli dump it
check "fields find " orvane-cli fi
check "allies " orvane-cli fields al
check "--dry-run --force --help --no-new-errors --ours --theirs " orvane-cli apply game.iso --
check "check checkpoint " orvane-cli che
check "checkpoint " orvane-cli checkp
check "growth " orvane-cli check game.iso gr
check "--fix-changeset --force --format --help --ignore --output --strict " orvane-cli check game.iso --
check "compress " orvane-cli lzw com
check "$dir/game.iso " orvane-cli info "$dir/ga"
# An option's value: its list, the tables, or files where a file goes; never files for a word.
check "csv json tsv " orvane-cli dump --format ""
check "csv " orvane-cli dump items game.iso --format c
check "allies classes enemies growth items personal-weapons " orvane-cli diff game.iso --table ""
check "items " orvane-cli find game.iso sword --table it
check "$dir/game.iso " orvane-cli dump items game.iso -o "$dir/ga"
check "" orvane-cli undo "$dir/game.iso" ""
check "" orvane-cli projection "$dir/game.iso" ""
# A positional checked against a list, and help's commands.
check "class item portrait skill " orvane-cli where-used "$dir/game.iso" ""
check "demo diff dump " orvane-cli help d
check "export import inspect " orvane-cli help patch ""
check "" orvane-cli help patch export ""
# An option's value is no positional: the table comes next, then the image.
check "items " orvane-cli dump --format tsv it
check "$dir/game.iso " orvane-cli dump --format tsv items "$dir/ga"
check "items " orvane-cli dump --format=tsv it
check "$dir/game.iso " orvane-cli dump -o x.tsv items "$dir/ga"
# After --, a word starting with - is a positional, not an option.
check "" orvane-cli dump items -- -
rm -rf "$dir"
[ $failures -eq 0 ] && echo "manual pages and completion: all well"
exit $((failures > 0))
