#!/usr/bin/env bash
# Checks the formatting, then builds and runs every test: the whole suite, then
# the core tests again under AddressSanitizer and UBSan, and a minute of fuzzing.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}  # JOBS=n limits the build on a shared machine
./tools/check_format.sh
cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"
cmake --preset asan
cmake --build --preset asan -j "$jobs" --target vesko_core_tests vesko_net_tests vesko_ai_tests vesko_sim_tests
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --preset asan -j "$jobs"
FUZZ_SEED=1 ./tools/fuzz.sh 60  # a minute of fuzzing the rules engine
