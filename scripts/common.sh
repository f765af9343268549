# Shared by the scripts beside it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# install_packages GROUP...: installs what is missing of these groups of packages.txt, npm's included.
install_packages() {
    install_debian_packages "$@"
    install_npm_packages "$@"
}

install_debian_packages() {
    local package missing=() as_root=()
    for package in $(awk -v groups=" $* " 'NF && index(groups, " " $1 " ") { $1 = ""; print }' \
        "$root/scripts/packages.txt"); do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    if ((${#missing[@]})); then
        echo "Installing ${missing[*]}" >&2
        ((EUID == 0)) || as_root=(sudo)
        "${as_root[@]}" apt-get update -qq
        # --no-remove: better to stop than to take a desktop's own sound server away.
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -qq --no-install-recommends --no-remove "${missing[@]}"
    fi
}

# install_npm_packages GROUP...: the npm packages of groups "npm-GROUP", each at its version, into build/npm.
install_npm_packages() {
    local package wanted=() missing=0 groups=""
    for package in "$@"; do groups+=" npm-$package"; done
    for package in $(awk -v groups="$groups " 'NF && index(groups, " " $1 " ") { $1 = ""; print }' \
        "$root/scripts/packages.txt"); do
        wanted+=("$package")
        grep -qs "\"version\": \"${package##*@}\"" "$root/build/npm/node_modules/${package%@*}/package.json" ||
            missing=1
    done
    # All at once, since npm takes away what an install does not name.
    ((missing)) || return 0

    echo "Installing ${wanted[*]} from npm" >&2
    command -v npm >/dev/null || install_debian_packages npm-client
    mkdir -p "$root/build/npm"
    npm install --prefix "$root/build/npm" --no-save --no-audit --no-fund --loglevel=error "${wanted[@]}" >&2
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
