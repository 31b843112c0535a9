#!/usr/bin/env bash
# Builds the libFuzzer target of the rules engine (the "fuzz" preset, clang) and
# runs it for the given seconds (default 600) on a fresh copy of the checked-in
# seed corpus in build/fuzz/corpus; the repository's corpus is only read. Fails
# when libFuzzer finds a crash, a leak or a hang, and leaves the input in
# build/fuzz/crashes/ (replay it: build/fuzz/tests/fuzz/vesko_game_fuzz FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
seed=${FUZZ_SEED:-0}  # 0: libFuzzer picks one; CI fixes it so that a run can be repeated
jobs=${JOBS:-$(nproc)}  # JOBS=n limits the build on a shared machine
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"

dir=build/fuzz
rm -rf "$dir/corpus" "$dir/crashes" "$dir/fuzz-0.log"
mkdir -p "$dir/corpus" "$dir/crashes"
cp tests/fuzz/corpus/* "$dir/corpus/"

# One worker and one job; -close_fd_mask=2 silences the engine's standard error
# (a line for every refused action), while libFuzzer and the sanitizers keep
# reporting. The job writes its output to fuzz-0.log in the working folder.
status=0
(cd "$dir" && ./tests/fuzz/vesko_game_fuzz -jobs=1 -workers=1 -max_total_time="$seconds" -max_len=4096 \
    -timeout=10 -rss_limit_mb=2048 -seed="$seed" -close_fd_mask=2 -artifact_prefix=crashes/ corpus > fuzz.log 2>&1) ||
    status=$?
log="$dir/fuzz-0.log"
if [ "$status" -ne 0 ]; then
    tail -n 80 "$log" 2>/dev/null || cat "$dir/fuzz.log"
    echo "fuzz: libFuzzer failed (exit $status); inputs in $dir/crashes/: $(ls "$dir/crashes" | tr '\n' ' ')"
    exit 1
fi
grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)' "$log"
echo "fuzz: no crash in $seconds s; full output in $log"
