# Sourced by the scripts, from the top of the tree: answers -h and --help, among
# any of the arguments, with the usage in the script's opening comment, before
# anything is built or installed.
#   vuro_answer_help "$@"
vuro_answer_help() {
    if vuro_asks_help "$@"; then
        vuro_usage
        exit 0
    fi
}

# Succeeds when -h or --help is among the arguments.
vuro_asks_help() {
    local arg
    for arg in "$@"; do
        case "$arg" in
            -h | --help) return 0 ;;
        esac
    done
    return 1
}

# Prints the script's opening comment, the lines after "#!", without their "# ".
vuro_usage() {
    sed -n '2,/^[^#]/s/^# \{0,1\}//p' "scripts/$(basename "$0")"
}
