#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each (default 60) on its seed corpus, or only the named
# formats: fuzz/run.sh 300 ply obj. Findings are written to fuzz/out/<target>/; keep the
# minimized ones in fuzz/regressions/<format>/ so the tests replay them. JOBS sets the build
# parallelism (default: every core); the targets themselves run one after another.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=build-fuzz

# The targets come from the sources: the build folder also holds each target's *_autogen
# folder, which a glob over the binaries would try to run.
if [ $# -gt 0 ]; then
    formats=("$@")
else
    formats=()
    for src in fuzz/fuzz_*.cpp; do
        name=$(basename "$src" .cpp)
        formats+=("${name#fuzz_}")
    done
fi
targets=()
for format in "${formats[@]}"; do
    if [ ! -f "fuzz/fuzz_$format.cpp" ]; then
        echo "no fuzz target for '$format'" >&2
        exit 2
    fi
    targets+=("fuzz_$format")
done

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOLYVANE_FUZZ=ON >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${targets[@]}"
export QT_LOGGING_RULES="*.debug=false"
export ASAN_OPTIONS=detect_leaks=0
# The build keeps UBSan recoverable; without this its reports scroll by and are not findings.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
for target in "${targets[@]}"; do
    format=${target#fuzz_}
    work=fuzz/out/$target
    mkdir -p "$work/corpus"
    echo "== $target: $seconds s"
    if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
            -artifact_prefix="$work/" "$work/corpus" "fuzz/corpus/$format" 2>"$work/log.txt"; then
        echo "   finding: see $work/"
        status=1
    fi
    grep -E "^#[0-9]+.*(DONE|pulse)" "$work/log.txt" | tail -n 1 || true
done
exit $status
