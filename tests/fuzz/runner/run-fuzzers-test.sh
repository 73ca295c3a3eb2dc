#!/bin/sh
# Runs scripts/run-fuzzers over targets with planted faults (PlantedFaults.cpp)
# and checks that a crash, an undefined-behaviour report and a hang each fail
# the run, each named in its target's summary line with the input kept, while
# a target without a fault stays ok. Needs clang with libFuzzer, which the
# fuzz build needs too, and skips without them (exit 77).
#   run-fuzzers-test.sh <scratch folder>
set -eu
here=$(cd "$(dirname "$0")" && pwd)
runner="$here/../../../scripts/run-fuzzers"
scratch=${1:?usage: run-fuzzers-test.sh <scratch folder>}
rm -rf "$scratch"
mkdir -p "$scratch/tests/fuzz"
cd "$scratch"

cxx="clang++ -g -O1 -fsanitize=fuzzer,address,undefined"
if ! command -v clang++ >/dev/null 2>&1; then
    echo "skipped: clang++ is not installed (the fuzz build needs clang with libFuzzer)"
    exit 77
fi
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >probe.cpp
if ! $cxx probe.cpp -o probe 2>probe.log; then
    echo "skipped: clang++ cannot build a libFuzzer target here:"
    cat probe.log
    exit 77
fi
$cxx "$here/PlantedFaults.cpp" -o tests/fuzz/fuzz_planted_clean
for fault in crash overflow hang; do
    cp tests/fuzz/fuzz_planted_clean "tests/fuzz/fuzz_planted_$fault"
done

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# The runner, not the caller's environment, must make UBSan stop.
unset UBSAN_OPTIONS
# Bounded, so that a runner that lets the hang run shows as a failure rather
# than as a test that never ends (libFuzzer's own limit is 20 minutes).
status=0
FUZZ_TIMEOUT=1 timeout 60 sh "$runner" "$scratch" 2 fuzz_planted_clean fuzz_planted_crash fuzz_planted_overflow \
    fuzz_planted_hang >summary.txt || status=$?
cat summary.txt
[ "$status" -ne 124 ] || fail "the runner let a hanging target run for more than 60 s"
[ "$status" -ne 0 ] || fail "the run with planted faults exited 0"
grep -q '^fuzz_planted_clean .* ok$' summary.txt || fail "the target without a fault is not ok"
for case in crash:crash overflow:crash hang:timeout; do
    target=fuzz_planted_${case%%:*}
    kept="$scratch/fuzz-artifacts/$target-${case#*:}-"
    line=$(grep "^$target " summary.txt || true)
    case "$line" in
    *"FOUND A FAULT: $kept"*)
        artefact=${line#*FOUND A FAULT: }
        artefact=${artefact%% *}
        [ -f "$artefact" ] || fail "$target names $artefact, which is not there"
        ;;
    *) fail "$target's summary does not name its ${case#*:} input $kept*: $line" ;;
    esac
done

# Nothing found: the run succeeds.
sh "$runner" "$scratch" 1 fuzz_planted_clean >clean.txt || fail "a run without a fault exited non-zero: $(cat clean.txt)"
exit $failed
