#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (in build-fuzz, only the readers and the
# libraries they link) and runs each one for SECONDS seconds, starting from its seed corpus in
# tests/fuzz/corpus. Fails when any target finds a crash, a leak, undefined behaviour or a broken
# promise; the input that found it is left in build-fuzz/findings.
#
#   scripts/fuzz.sh            each target for 20 seconds
#   scripts/fuzz.sh 3600       each target for an hour
#   scripts/fuzz.sh 600 vcard  only the targets whose names contain "vcard"
#   scripts/fuzz.sh --runs N   each target for N inputs from a fixed seed: the same inputs on
#                              every machine, so a run that passed here passes in CI (what CI runs)
set -euo pipefail
cd "$(dirname "$0")/.."
limit=(-max_total_time="${1:-20}")
if [[ ${1-} == --runs ]]; then
  limit=(-runs="$2" -seed=1)
  shift 2
else
  shift $(($# > 0 ? 1 : 0))
fi
only=${1:-}
build=$PWD/build-fuzz
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILTO_FUZZ=ON -DQUILTO_TESTS=OFF -DQUILTO_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build "$build" --target fuzz_targets -j"$(nproc)"

mkdir -p "$build/findings"
failed=()
for seeds in "$PWD"/tests/fuzz/corpus/*/; do
  name=$(basename "$seeds")
  [[ -z $only || $name == *"$only"* ]] || continue
  # New inputs go to a corpus of the build's own; the seeds in the repository stay as they are.
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  echo "== $name: ${limit[*]}"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/${name}_fuzz" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/findings/$name-" \
    "$corpus" "$seeds" 2>"$build/$name.log"; then
    tail -n 60 "$build/$name.log"
    failed+=("$name")
  else
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$build/$name.log" || true
  fi
done
if ((${#failed[@]})); then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $build/findings; run one again with" \
    "$build/fuzz/NAME_fuzz FILE)" >&2
  exit 1
fi
echo "fuzzing found nothing"
