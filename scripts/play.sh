#!/usr/bin/env bash
# Installs what the game needs, builds it (release) and starts it. Arguments go to the program,
# for example: bash scripts/play.sh --headless --seconds 3 --trace /tmp/trace.jsonl
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

InstallPackages
cmake --preset default
cmake --build --preset default --parallel "$JOBS" --target clinic
exec "$ROOT/build/default/clinic" "$@"
