#!/usr/bin/env bash
# Installs what the browser build and its test need, only what is missing: the packages of
# scripts/packages.txt and scripts/web/packages.txt, npm where node came without it, and the
# test driver's npm package (playwright-core, pinned by scripts/web/package-lock.json; it never
# downloads a browser: the test uses the system's Chromium).
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

Missing() {
    local package
    for package in $(sed -e 's/#.*//' "$ROOT/scripts/packages.txt" "$ROOT/scripts/web/packages.txt"); do
        if [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != installed ]; then
            echo "$package"
        fi
    done
    # Debian's npm comes apart from its nodejs; other node packages bring their own.
    command -v npm >/dev/null || echo npm
}

missing="$(Missing)"
if [ -n "$missing" ]; then
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    echo "Installing:" $missing
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update
    # shellcheck disable=SC2086  # one word per package
    "${sudo[@]}" apt-get install -y --no-install-recommends $missing
fi

WEB="$ROOT/scripts/web"
want="$(node -e 'console.log(require(process.argv[1]).packages["node_modules/playwright-core"].version)' "$WEB/package-lock.json")"
have="$(node -e 'try { console.log(require(process.argv[1]).version) } catch { console.log("") }' \
             "$WEB/node_modules/playwright-core/package.json")"
if [ "$want" != "$have" ]; then
    (cd "$WEB" && npm ci --no-audit --no-fund --loglevel=error)
fi
