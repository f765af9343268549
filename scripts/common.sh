# Shared by the scripts beside it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# install_packages GROUP...: installs what is missing of these groups of packages.txt.
install_packages() {
    local package missing=() as_root=()
    for package in $(awk -v groups=" $* " 'NF && index(groups, " " $1 " ") { $1 = ""; print }' \
        "$root/scripts/packages.txt"); do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    echo "Installing ${missing[*]}" >&2
    ((EUID == 0)) || as_root=(sudo)
    "${as_root[@]}" apt-get update -qq
    # --no-remove: better to stop than to take a desktop's own sound server away.
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends --no-remove "${missing[@]}"
}

# build PRESET [TARGET]: without a target, everything, the tests included.
build() {
    local options=()
    (($# > 1)) || options=(-DKESTRUN_TESTS=ON)
    mkdir -p "$root/build"
    (
        flock 9 # Two games may be started at once.
        cmake -S "$root" --preset "$1" --log-level=WARNING "${options[@]}" >/dev/null
        cmake --build "$root/build/$1" --target "${2:-all}"
    ) 9>"$root/build/$1.lock"
}
