#!/usr/bin/env bash
# Runs the scripts of a source tree on command lines they must refuse: each one
# must stop with status 2, an "error:" line and its own usage on stderr, before it
# builds or installs anything; and on command lines they take, it must get as far
# as its tools. The scripts run in a copy of the tree's scripts, beside stand-ins
# for the tools they build and install with, which only note that they ran.
#   tests/scripts/command_lines.sh <source tree>
set -uo pipefail
tree="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/tree/examples/call" "$work/tree/fuzz" "$work/tree/cmake" "$work/tools"
cp -R "$tree/scripts" "$work/tree/"
cp "$tree/examples/call/options.cpp" "$work/tree/examples/call/"
cp "$tree/cmake/exports.txt" "$work/tree/cmake/"
cp "$tree"/fuzz/*_fuzz.cpp "$work/tree/fuzz/" 2>/dev/null
touch "$work/tree/libvuro.so"
for tool in apt-get cmake ctest dpkg dpkg-query gnuplot nm ninja x86_64-w64-mingw32-objdump; do
    printf '#!/bin/sh\necho %s >>"%s/ran"\nexit 97\n' "$tool" "$work" >"$work/tools/$tool"
    chmod +x "$work/tools/$tool"
done
export PATH="$work/tools:$PATH"

failures=0
fail() {
    echo "FAIL: scripts/$*"
    failures=$((failures + 1))
}

# Each line: the script, then its arguments.
refused=(
    "bench --bogus"
    "bench . stray"
    "bench --benchmark_bogus=1"
    "bench ["
    "check-exports"
    "check-exports --bogus"
    "check-exports libvuro.so other.so"
    "check-exports no-such-libvuro.so"
    "check-package not-a-build-folder"
    "check-package --bogus"
    "cross extra"
    "demo --bogus"
    "demo stray"
    "demo --duration"
    "demo --duration abc"
    "demo --duration 2"
    "demo --duration 60.5"
    "demo --loss 51"
    "demo --capacity 1e9"
    "demo --seed -1"
    "demo --seed 4294967296"
    "plot-call --bogus"
    "plot-call --duration abc"
    "fuzz 0"
    "fuzz 10 no-such-target"
    "test --bogus"
    "test one two"
)
for line in "${refused[@]}"; do
    read -r -a words <<<"$line"
    script="${words[0]}"
    rm -f "$work/ran"
    usage="$("$work/tree/scripts/$script" --help)"
    "$work/tree/scripts/$script" "${words[@]:1}" >"$work/out" 2>"$work/err"
    status=$?
    if [ "$status" -ne 2 ]; then
        fail "$line: status $status, not 2"
    elif [[ "$(head -n 1 "$work/err")" != "error: "* ]]; then
        fail "$line: stderr does not open with an error: line"
    elif rest="$(tail -n +2 "$work/err")" && { [ -z "$rest" ] || [[ "$usage" != "$rest"* ]]; }; then
        fail "$line: stderr does not go on with the script's own usage"
    elif [ -s "$work/out" ]; then
        fail "$line: wrote on stdout"
    elif [ -e "$work/ran" ]; then
        fail "$line: ran $(tr '\n' ' ' <"$work/ran")before refusing"
    fi
done

# Command lines the scripts take reach their tools, here the stand-ins, which fail.
taken=(
    "demo"
    "demo --loss 0.5 --capacity 200 --duration 3600 --seed 4294967295 --csv"
    "demo --duration 240"
    "plot-call --loss 10 --duration 30"
    "bench Decoder --benchmark_repetitions=5"
    "check-exports libvuro.so"
)
for line in "${taken[@]}"; do
    read -r -a words <<<"$line"
    rm -f "$work/ran"
    "$work/tree/scripts/${words[0]}" "${words[@]:1}" >/dev/null 2>"$work/err"
    status=$?
    if [ "$status" -eq 2 ] || [ "$status" -eq 0 ] || [ ! -e "$work/ran" ]; then
        fail "$line: status $status without reaching its tools: $(head -n 1 "$work/err")"
    fi
done

echo "$((${#refused[@]} + ${#taken[@]} - failures)) of $((${#refused[@]} + ${#taken[@]})) command lines as expected"
[ "$failures" -eq 0 ]
