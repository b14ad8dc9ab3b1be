# Sourced by play.sh and test.sh: the project root and the installation of missing packages.

set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

# The packages of scripts/packages.txt that dpkg does not list as installed.
MissingPackages() {
    local package
    for package in $(sed -e 's/#.*//' "$ROOT/scripts/packages.txt"); do
        if [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != installed ]; then
            echo "$package"
        fi
    done
}

# Installs only what is missing, so a second run costs a few dpkg queries and nothing more.
InstallPackages() {
    local missing
    missing="$(MissingPackages)"
    if [ -z "$missing" ]; then
        return 0
    fi
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    echo "Installing:" $missing
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update
    # shellcheck disable=SC2086  # one word per package
    "${sudo[@]}" apt-get install -y --no-install-recommends $missing
}

# Build with every core; make without a number would start as many jobs as there are files.
JOBS="$(nproc)"
