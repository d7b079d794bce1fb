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

# Stops on a command line the script does not take: names what is wrong and
# prints the usage, both on stderr, and exits with status 2, before anything is
# built or installed.
#   vuro_usage_error <message>
vuro_usage_error() {
    echo "error: $1" >&2
    vuro_usage >&2
    exit 2
}

# Stops with the usage unless the arguments are at most <most> plain ones: an
# option (an argument that starts with "-") is refused, and so is one too many.
#   vuro_take_arguments <most> "$@"
vuro_take_arguments() {
    local most="$1" arg
    shift
    for arg in "$@"; do
        if [[ "$arg" == -* ]]; then
            vuro_usage_error "unknown option $arg"
        fi
    done
    if [ "$#" -gt "$most" ]; then
        vuro_usage_error "unexpected argument ${*:most+1:1}"
    fi
}
