#!/usr/bin/env bash
# Builds the libFuzzer targets (the "fuzz" preset: clang, AddressSanitizer, UBSan) and runs them
# from their seed corpora: the inputs kept in fuzz/corpus/<target> (hand-made seeds and every
# input that once crashed) and the game's own files of that kind.
#
#   scripts/fuzz.sh [--seconds S] [--build-only] [--no-build] [TARGET...]
#
# TARGET is a name from fuzz/corpus (preference_file, scene_file, ...); none: all of them.
# --seconds S (default 3600) is the time per target; the targets run side by side, each keeping
# what it finds in build/fuzz/corpus/<target> for the next run. With S under 60 (the tests), they
# run one after another from a fresh working corpus. A crash leaves its input in
# build/fuzz/crashes/ and makes the script fail: fix the bug, then copy the input into
# fuzz/corpus/<target>/ so that every later run replays it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

SECONDS_PER_TARGET=3600
BUILD=1
RUN=1
TARGETS=()
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) SECONDS_PER_TARGET="$2"; shift 2 ;;
        --build-only) RUN=0; shift ;;
        --no-build) BUILD=0; shift ;;
        -*) echo "fuzz.sh: unknown flag $1" >&2; exit 2 ;;
        *) TARGETS+=("$1"); shift ;;
    esac
done
if [ ${#TARGETS[@]} -eq 0 ]; then
    for dir in "$ROOT"/fuzz/corpus/*/; do
        TARGETS+=("$(basename "$dir")")
    done
fi

if [ "$BUILD" = 1 ]; then
    InstallPackages
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz --parallel "$JOBS"
fi
[ "$RUN" = 1 ] || exit 0

OUT="$ROOT/build/fuzz"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Fills a folder with the seeds of one target.
Seeds() {
    local target="$1" dir="$2" file
    mkdir -p "$dir"
    cp "$ROOT/fuzz/corpus/$target/"* "$dir/" 2>/dev/null || true
    case "$target" in
        scene_file)
            find "$ROOT/assets/scenes" -name '*.json' -exec cp {} "$dir/" \;
            # A template is fuzzed as the template part of an input that instances it.
            while IFS= read -r file; do
                { printf '{"objects": [{"template": "templates/fuzz.json"}]}\n//template\n'; cat "$file"; } \
                    >"$dir/template-$(echo "$file" | tr / _)"
            done < <(find "$ROOT/assets/templates" -name '*.json')
            ;;
        animation_file) find "$ROOT/assets/animations" -name '*.json' -exec cp {} "$dir/" \; ;;
        input_script) find "$ROOT/tests/content" "$ROOT/tests/web" -name '*.txt' -exec cp {} "$dir/" \; ;;
    esac
}

# Runs one target for SECONDS_PER_TARGET with its working corpus; the log goes to build/fuzz/logs
# (short runs and long ones apart, so that the tests do not overwrite a long run's log).
Fuzz() {
    local target="$1" work="$2" log="$OUT/logs/$target-$3.log"
    local program="$OUT/fuzz/fuzz_$target"
    mkdir -p "$OUT/crashes" "$OUT/logs" "$work"
    local seeds
    seeds="$(mktemp -d)"
    Seeds "$target" "$seeds"
    "$program" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -artifact_prefix="$OUT/crashes/$target-" -print_final_stats=1 "$work" "$seeds" \
        >"$log" 2>&1
    local status=$?
    rm -rf "$seeds"
    local runs
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    if [ "$status" -ne 0 ]; then
        echo "fuzz_$target: FAILED after ${runs:-?} runs (status $status); see $log"
        grep -E "^==[0-9]+==ERROR|runtime error|fuzz property broken|Test unit written" "$log" | head -5
        return 1
    fi
    echo "fuzz_$target: ${runs:-?} runs in ${SECONDS_PER_TARGET} s, no crash"
}

failed=0
if [ "$SECONDS_PER_TARGET" -lt 60 ]; then
    for target in "${TARGETS[@]}"; do
        work="$OUT/ci-corpus/$target"
        rm -rf "$work"
        Fuzz "$target" "$work" short || failed=1
        rm -rf "$work"
    done
else
    pids=()
    for target in "${TARGETS[@]}"; do
        Fuzz "$target" "$OUT/corpus/$target" long &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || failed=1
    done
fi
exit "$failed"
