#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each (default 60) on its seed corpus. Findings are
# written to fuzz/out/<target>/; keep the minimized ones in fuzz/regressions/<format>/ so the
# tests replay them.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOLYVANE_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
export QT_LOGGING_RULES="*.debug=false"
export ASAN_OPTIONS=detect_leaks=0
status=0
for bin in "$build"/fuzz/fuzz_*; do
    target=$(basename "$bin")
    format=${target#fuzz_}
    work=fuzz/out/$target
    mkdir -p "$work/corpus"
    echo "== $target: $seconds s"
    if ! "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
            -artifact_prefix="$work/" "$work/corpus" "fuzz/corpus/$format" 2>"$work/log.txt"; then
        echo "   finding: see $work/"
        status=1
    fi
    grep -E "^#[0-9]+.*(DONE|pulse)" "$work/log.txt" | tail -n 1 || true
done
exit $status
