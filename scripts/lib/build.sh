# Sourced by the scripts: configures a build folder.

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
