#!/bin/sh
# Makes the manual pages orvane-cli.1 and orvane.1 from the programs' own --help, --version and
# (for orvane-cli) the help of every command, so that the pages say what the programs say.
# Usage: make-manpages.sh BIN_DIR OUTPUT_DIR   (BIN_DIR holds orvane-cli and orvane)
set -eu
bin=$(cd "$1" && pwd)
out=$2
mkdir -p "$out"
# The programs are found by name, so that their usage lines name them as a user types them.
PATH="$bin:$PATH"
XDG_RUNTIME_DIR=$(mktemp -d)
QT_QPA_PLATFORM=offscreen
export PATH XDG_RUNTIME_DIR QT_QPA_PLATFORM
include="$out/orvane-cli.h2m"
{
    echo "[COMMANDS]"
    # Every command and subcommand, as the program lists them.
    for command in $(orvane-cli __commands); do
        [ "$command" = help ] && continue
        subcommands=$(orvane-cli __commands "$command")
        for sub in ${subcommands:-""}; do
            name=$(echo "$command $sub" | sed 's/ *$//')
            echo ".SS $name"
            echo ".nf"
            # shellcheck disable=SC2086
            orvane-cli help $name | sed -e 's/\\/\\e/g' -e 's/^[.'"'"']/\\\&&/'
            echo ".fi"
        done
    done
    echo "[SEE ALSO]"
    echo "orvane(1)"
} >"$include"
help2man --locale=C.UTF-8 --no-info --name="the tables of a PS2 tactics game's disc image as data" \
    --include="$include" --output="$out/orvane-cli.1" orvane-cli
if [ -x "$bin/orvane" ]; then
    help2man --locale=C.UTF-8 --no-info --name="editor of the game data in a PS2 tactics game's disc image" \
        --output="$out/orvane.1" orvane
fi
rm -rf "$include" "$XDG_RUNTIME_DIR"
