# bash completion for orvane-cli: commands, options, table names and the values an option takes
# come from the program's own description of its command line (orvane-cli __complete WORDS...);
# file names from bash, where the program says a file may stand (its line "__files").
_orvane_cli() {
    local cur="${COMP_WORDS[COMP_CWORD]}"
    local IFS=$'\n'
    local words=("${COMP_WORDS[@]:1:COMP_CWORD}")
    local offered=($("${COMP_WORDS[0]}" __complete "${words[@]}" 2>/dev/null))
    local word files=
    COMPREPLY=()
    for word in "${offered[@]}"; do
        if [[ $word == __files ]]; then files=1; else COMPREPLY+=("$word"); fi
    done
    if [[ -n $files ]]; then
        compopt -o filenames 2>/dev/null
        COMPREPLY+=($(compgen -f -- "$cur"))
    fi
}
complete -F _orvane_cli orvane-cli
