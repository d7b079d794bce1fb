# Sourced by the scripts: makes sure the Debian packages a step needs are there.
# On a Debian machine run as root the missing ones are installed (and named);
# elsewhere the script names them and stops.

vuro_missing_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    printf '%s\n' "${missing[@]}"
}

vuro_need_packages() {
    local missing
    if ! command -v dpkg-query >/dev/null 2>&1; then
        echo "note: not a Debian system; make sure these are installed: $*" >&2
        return 0
    fi
    mapfile -t missing < <(vuro_missing_packages "$@" | grep -v '^$')
    [ "${#missing[@]}" -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
        echo "installing missing packages: ${missing[*]}" >&2
        # A fresh machine may have no package lists yet: fetch them once and retry.
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2 2>/dev/null || {
            apt-get update -qq >&2 &&
                DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
        } || {
            echo "error: could not install: ${missing[*]}" >&2
            return 1
        }
    else
        echo "error: missing packages: ${missing[*]} (install them, e.g. with apt-get as root)" >&2
        return 1
    fi
}

# The packages every build of the project needs.
VURO_BUILD_PACKAGES=(cmake ninja-build g++ make)
# SIMDe (headers only) lets the tests run the AVX-512 and the AVX2 with GFNI kernels' sources
# on any x86-64 processor; CMake leaves those tests out without it, so scripts/test requires it.
VURO_TEST_PACKAGES=(googletest libgtest-dev libgmock-dev libsimde-dev)

vuro_jobs() {
    nproc 2>/dev/null || echo 4
}
