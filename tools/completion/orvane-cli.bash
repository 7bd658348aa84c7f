# bash completion for orvane-cli: commands, options and table names come from the program's
# own description of its command line (orvane-cli __complete WORDS...), file names from bash.
_orvane_cli() {
    local cur="${COMP_WORDS[COMP_CWORD]}"
    local IFS=$'\n'
    local words=("${COMP_WORDS[@]:1:COMP_CWORD}")
    COMPREPLY=($("${COMP_WORDS[0]}" __complete "${words[@]}" 2>/dev/null))
    # Where the program offers nothing of its own (an IMAGE, a FILE), the files are offered.
    if [[ ${#COMPREPLY[@]} -eq 0 && $cur != -* ]]; then
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -F _orvane_cli orvane-cli
