# Sourced by the scripts: configures and builds quietly, showing everything when
# a step fails.

# Configures the project in a build folder, with Ninja when the folder is new.
# A folder configured before keeps its generator, since CMake will not change
# it: the README's commands, for one, use CMake's default generator.
#   vuro_configure <build folder> [cmake arguments ...]
vuro_configure() {
    local dir="$1" generator=(-G Ninja)
    shift
    [ -f "$dir/CMakeCache.txt" ] && generator=()
    cmake -S . -B "$dir" "${generator[@]}" "$@"
}

# Runs a command with its output kept in a log; the log is printed only if the
# command fails, so that a build that does not compile shows its errors.
#   vuro_quietly <log file> <command> [arguments ...]
vuro_quietly() {
    local log="$1"
    shift
    mkdir -p "$(dirname "$log")"
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        echo "error: failed: $* (output above, also in $log)" >&2
        return 1
    fi
}
