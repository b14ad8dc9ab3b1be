#!/usr/bin/env bash
# Builds the browser build into build/web (clinic.html, .js, .wasm, .data): the cached libraries
# first, then the program with the web preset. Serve it with: node scripts/web/serve.mjs
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

bash "$ROOT/scripts/web/deps.sh"
cmake --preset web >/dev/null
cmake --build "$ROOT/build/web" --parallel "$JOBS" --target clinic clinic_offline
