#!/usr/bin/env bash
# Fails when a source file includes across the layers CONVENTIONS.md allows:
#   - the engine (src/platform) knows no game code, and its core only the standard library;
#   - the shared stage code and the long-lived services know no game;
#   - a game knows no other game, and no game knows the program that wires them (src/app);
#   - SDL, the browser's emscripten and the JSON library stay inside their own folders.
# Prints one line a bad include (file:line: what it breaks) and exits 1 if there is any.
#   bash scripts/check-layers.sh [SOURCE_ROOT]    (default: the repository's src/)
set -euo pipefail

SRC="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/src}"
problems=0

# Forbid FOLDER's files (a path below SRC) including a quoted header below one of the layers
# listed: Forbid FOLDER RULE LAYER...
Forbid() {
    local folder="$1" rule="$2"
    shift 2
    [ -d "$SRC/$folder" ] || return 0
    local layer hit
    for layer in "$@"; do
        while IFS= read -r hit; do
            [ -n "$hit" ] || continue
            echo "${hit#"$SRC"/}: $rule (includes $layer/)"
            problems=$((problems + 1))
        done < <(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$layer/" "$SRC/$folder" || true)
    done
}

# Forbid angle-bracket headers matching PATTERN in every file below SRC outside the folders
# named: Confine PATTERN RULE ALLOWED_FOLDER...
Confine() {
    local pattern="$1" rule="$2"
    shift 2
    local hit file allowed folder
    while IFS= read -r hit; do
        [ -n "$hit" ] || continue
        file="${hit%%:*}"
        allowed=0
        for folder in "$@"; do
            case "$file" in "$SRC/$folder"/*) allowed=1 ;; esac
        done
        if [ "$allowed" = 0 ]; then
            echo "${hit#"$SRC"/}: $rule"
            problems=$((problems + 1))
        fi
    done < <(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*<$pattern" "$SRC" || true)
}

GAMES=(state audio ads stage quenby tavrel menus app)
Forbid platform "the engine knows no game code" "${GAMES[@]}"
Forbid platform/core "the engine core knows only itself" platform/assets platform/adverts platform/sdl
for service in state audio ads stage; do
    Forbid "$service" "shared code knows no game" quenby tavrel menus app
done
Forbid quenby "a game knows no other game" tavrel menus app
Forbid tavrel "a game knows no other game" quenby menus app
Forbid menus "the menus know no game's stage" quenby tavrel app
Confine 'SDL' "SDL is included only in platform/sdl" platform/sdl
Confine 'emscripten' "the browser's headers only in the backend and the program" platform/sdl app
Confine 'nlohmann' "the JSON library only in the asset loaders and the program" platform/assets platform/sdl app

if [ "$problems" -gt 0 ]; then
    echo "layers: $problems include(s) across the layers (see CONVENTIONS.md, Files and folders)" >&2
    exit 1
fi
echo "layers: every include keeps to its layer"
