#!/usr/bin/env bash
# The browser build's test: installs what is missing, builds build/web and plays it in headless
# Chromium (tests/web/*Test.mjs). CTest runs it as web_browser with --program, the desktop program whose
# run of the same playthrough the browser's is compared with.
#   bash scripts/web/test.sh [--program PATH]
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

if [ "${1:-}" = --program ]; then
    export CLINIC_PROGRAM="$2"
fi
bash "$ROOT/scripts/web/setup.sh"
bash "$ROOT/scripts/web/build.sh"
export CLINIC_WEB_BUILD="$ROOT/build/web"
# Each file runs in a process of its own, side by side.
exec node --test --test-reporter=tap "$ROOT"/tests/web/*Test.mjs
