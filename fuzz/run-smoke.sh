#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one briefly. A crash, a leak or an
# undefined-behaviour report fails the run. Each target starts from its seeds in fuzz/seeds/<target>/
# and, where its input is JSON or a URL, a dictionary made of fuzz/dicts/. Longer campaigns: run a
# target by hand with -max_total_time=N.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${FUZZ_SECONDS:-5}"
if ! command -v clang++ >/dev/null; then
    echo "fuzz smoke: clang++ not found, skipped"
    exit 0
fi
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DSLATEHAVEN_FUZZ=ON -DSLATEHAVEN_TESTS=OFF -DSLATEHAVEN_BENCH=OFF \
    -DSLATEHAVEN_WARNINGS_AS_ERRORS=OFF >/dev/null
targets=()
for src in "$root"/fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$src" .cpp)")
done
cmake --build "$build" --target "${targets[@]}"
shared="$root/../shared"
# The dictionaries of a target, joined: JSON's own tokens where the input is JSON, then its keys.
dictionaries() {
    case "$1" in
    fuzz_board_json | fuzz_svg_scene) echo json board ;;
    fuzz_feedback_reply) echo json feedback ;;
    fuzz_language_catalog) echo json catalog ;;
    fuzz_widgets_stored_values) echo json stored-values ;;
    fuzz_url_command) echo url ;;
    esac
}
for target in "${targets[@]}"; do
    seeds=()
    [[ -d "$root/fuzz/seeds/$target" ]] && seeds+=("$root/fuzz/seeds/$target")
    [[ "$target" == fuzz_mermaid && -d "$shared/corpus/mermaid" ]] && seeds+=("$shared/corpus/mermaid")
    [[ "$target" == fuzz_lzfse ]] && seeds+=("$root/VornKit/Localization/tests/data/lzfse")
    work="$(mktemp -d)"
    options=()
    read -ra words <<<"$(dictionaries "$target")"
    if ((${#words[@]})); then
        for word in "${words[@]}"; do
            cat "$root/fuzz/dicts/$word.dict"
        done >"$work/dict"
        options+=(-dict="$work/dict")
    fi
    echo "fuzz smoke: $target for ${seconds}s"
    (cd "$work" && "$build/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -print_final_stats=0 "${options[@]}" "$work" "${seeds[@]}" >"$work/log" 2>&1) || {
        tail -40 "$work/log"
        echo "fuzz smoke: $target failed"
        exit 1
    }
    rm -rf "$work"
done
