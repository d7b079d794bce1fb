# Sourced by the scripts that play the call example (scripts/demo, scripts/plot-call),
# from the top of the tree: its usage, and a check of its options and their values
# before anything is built. Both are read from the call's source, so that its options,
# their ranges and its messages are written once, in examples/call/options.cpp.

# The call example's own usage text.
vuro_call_usage() {
    sed -n '/^const char\* Usage()/,/^}/s/^ *\(return \)\{0,1\}"\(.*\)\\n";\{0,1\}$/\2/p' \
        examples/call/options.cpp
}

# One line for each option that takes a number: its name, the lowest and the highest
# value, "whole" or "any", and the call's message for a value out of place, taken from
#   } else if (std::strcmp(name, "--duration") == 0) {
#       if (!ParseNumber(value, 3, 3600, number) || number != std::floor(number)) {
#           error = "--duration takes whole seconds from 3 to 3600";
vuro_call_number_rules() {
    awk -F'"' '
        /strcmp\(name, "--[a-z]+"\) == 0\) \{$/ { name = $2; bounds = "" }
        name != "" && /ParseNumber\(value, / {
            split(substr($0, index($0, "ParseNumber(value, ") + 19), part, ", ")
            bounds = part[1] "\t" part[2] "\t" (index($0, "std::floor") ? "whole" : "any")
        }
        bounds != "" && /error = "/ { print name "\t" bounds "\t" $2; name = ""; bounds = "" }
    ' examples/call/options.cpp
}

# Stops with the calling script's usage, and status 2, on an option the call does not
# take, on one that lacks its value, and on a number the call would refuse.
#   vuro_check_call_options "$@"
vuro_check_call_options() {
    local options rules arg value i name lowest highest kind message
    # "[--name VALUE]" takes a value and "[--name]" none.
    options="$(vuro_call_usage | head -n 1)"
    rules="$(vuro_call_number_rules)"
    local args=("$@")
    for ((i = 0; i < ${#args[@]}; i += 1)); do
        arg="${args[i]}"
        if [[ "$options" == *"[$arg "[A-Z]* ]]; then
            if [ "$((i + 1))" -eq "${#args[@]}" ]; then
                vuro_usage_error "$arg takes a value (scripts/demo --help lists the call's options)"
            fi
            i=$((i + 1))
            value="${args[i]}"
            while IFS=$'\t' read -r name lowest highest kind message; do
                [ "$name" = "$arg" ] || continue
                # The decimal forms of a number, which awk reads as the call does.
                if ! [[ "$value" =~ ^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)?$ ]] ||
                    ! awk -v v="$value" -v lo="$lowest" -v hi="$highest" -v kind="$kind" \
                        'BEGIN { n = v + 0; exit !(n >= lo && n <= hi && (kind != "whole" || n == int(n))) }'; then
                    vuro_usage_error "$message, not \"$value\""
                fi
            done <<<"$rules"
        elif [[ "$arg" != -* ]]; then
            vuro_usage_error "unexpected argument $arg (scripts/demo --help lists the call's options)"
        elif [[ "$options" != *"[$arg]"* ]]; then
            vuro_usage_error "unknown option $arg (scripts/demo --help lists the call's options)"
        fi
    done
}
