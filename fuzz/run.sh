#!/usr/bin/env bash
# Builds the fuzz preset and runs each fuzz target (all of them, or those named) for
# FUZZ_SECONDS seconds (default 60), FUZZ_JOBS of them at a time (default 1), on a copy of its
# seeds (fuzz/corpus/NAME and the past findings in tests/fixtures/fuzz/NAME) in a scratch
# folder, so that what the fuzzer adds never lands in the repository. Prints per target the
# executions, executions per second, the corpus it ended with, and any input that crashed,
# leaked, ran out of time or memory: those are kept in build-fuzz/findings/NAME/. Exits 1 when
# a target found something.
#   fuzz/run.sh                    every target, 60 s each
#   FUZZ_SECONDS=5 fuzz/run.sh     every target, 5 s each (make test)
#   fuzz/run.sh bank scene         two targets
#   FUZZ_FLAGS=-max_len=65536 fuzz/run.sh   more libFuzzer flags for every target
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-1}
build=build-fuzz
all_targets=(bank scene prefs input bank_csv bank_json bank_moodle bank_gift profiles)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

# The dictionaries of each target's input kind.
dicts_of() {
  case "$1" in
    bank) echo "bank_xml" ;;
    scene) echo "json scene" ;;
    prefs) echo "prefs" ;;
    input) echo "json input" ;;
    bank_csv) echo "bank_csv" ;;
    bank_json) echo "json bank_json" ;;
    bank_moodle) echo "bank_moodle" ;;
    bank_gift) echo "bank_gift" ;;
    profiles) echo "json profiles" ;;
    *) echo "fuzz/run.sh: no target named \"$1\" (targets: ${all_targets[*]})" >&2; return 1 ;;
  esac
}
for t in "${targets[@]}"; do dicts_of "$t" >/dev/null; done

# Under make, the build would print every directory it enters: it is no sub-make of ours.
unset MAKEFLAGS MFLAGS MAKELEVEL
# The preset builds with Ninja, a little faster here than make; a folder another generator made
# cannot be reused.
if [ -f "$build/CMakeCache.txt" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${JOBS:-$(nproc)}"

# Scratch in memory when there is some: the preference target saves a file every run.
base=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
work=$(mktemp -d "$base/bijak-fuzz-run.XXXXXX")
trap 'rm -rf "$work"' EXIT

run_one() {
  local t=$1 dir="$work/$1" findings="$root/$build/findings/$1"
  mkdir -p "$dir/corpus" "$dir/tmp" "$findings"
  cp -r fuzz/corpus/"$t"/. "$dir/corpus/"
  if [ -d tests/fixtures/fuzz/"$t" ]; then cp -r tests/fixtures/fuzz/"$t"/. "$dir/corpus/"; fi
  : >"$dir/dict"
  for d in $(dicts_of "$t"); do cat fuzz/dict/"$d".dict >>"$dir/dict"; done
  ls -A "$findings" >"$dir/before"
  local status=0
  # Each input within 10 s and 2 GiB; leaks are reported by the address sanitizer's leak check.
  # (The braces keep the shell's own word on a fuzzer that aborted out of the output.)
  { TMPDIR="$dir/tmp" ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$build/fuzz/fuzz_$t" "$dir/corpus" -max_total_time="$seconds" -print_final_stats=1 \
      -dict="$dir/dict" -artifact_prefix="$findings/" -timeout=10 -rss_limit_mb=2048 ${FUZZ_FLAGS:-} \
      >"$dir/log" 2>&1; } 2>/dev/null || status=$?
  echo "$status" >"$dir/status"
}

# At most `jobs` targets at a time.
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$t" &
done
wait

failed=0
for t in "${targets[@]}"; do
  dir="$work/$t"
  status=$(cat "$dir/status" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log")
  # The last status line, "#N ... corp: FILES/SIZE ...": its count when the run ended early.
  last=$(grep -E '^#[0-9]+' "$dir/log" | tail -n 1 || true)
  [ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9]*\).*/\1/p' <<<"$last")
  corpus=$(sed -n 's/.* corp: \([0-9]*\)\/\([0-9A-Za-z]*\).*/\1 inputs (\2)/p' <<<"$last")
  new=$(ls -A "$root/$build/findings/$t" | grep -vxF -f "$dir/before" || true)
  printf '%-10s %9s executions, %6s exec/s, corpus %s, %s s\n' \
    "$t" "${runs:-?}" "${rate:-?}" "${corpus:-?}" "$seconds"
  if [ "$status" -ne 0 ] || [ -n "$new" ]; then
    failed=1
    # What broke, and the top of the first stack below the fuzzer and the signal handling.
    awk '/^fuzz: |== ?ERROR|^SUMMARY/ { print; next }
         /^ +#[0-9]+ / && shown < 6 && !/fuzzer::|__sanitizer|libc\.so|sysdeps|stdlib\/abort|nptl/ { print; shown++ }' \
      "$dir/log" | cut -c1-220 | sed 's/^/    /'
    for f in $new; do echo "    finding: $build/findings/$t/$f"; done
    [ -n "$new" ] || { echo "    the fuzzer ended with $status; its log:"; tail -n 20 "$dir/log" | sed 's/^/    /'; }
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz/run.sh: a target found an input that breaks it; reproduce with $build/fuzz/fuzz_NAME FILE," \
       "then keep the file in tests/fixtures/fuzz/NAME/ with the mend" >&2
  exit 1
fi
