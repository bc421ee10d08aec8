#!/usr/bin/env bash
# Builds the fuzz targets (clang 16, libFuzzer, ASan + UBSan) and runs each for a bounded time,
# one after another at the lowest priority.
#   bash scripts/fuzz.sh [seconds per target, default 600] [target ...]   (default: every target)
# Each target's corpus grows in build/fuzz/corpus/<target>, starting from fuzz/seeds/<target>;
# an input that crashes or breaks a property is kept as build/fuzz/artifacts/<target>-*, and the
# whole output of a run is in build/fuzz/logs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true

bash scripts/fuzz_build.sh
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=($(ls fuzz/seeds))
fi
mkdir -p build/fuzz/artifacts build/fuzz/logs
status=0
for target in "${targets[@]}"; do
  mkdir -p "build/fuzz/corpus/$target"
  log="build/fuzz/logs/$target.log"
  echo "== $target: ${seconds} s"
  if ! nice -n 19 "build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="build/fuzz/artifacts/$target-" \
      "build/fuzz/corpus/$target" "fuzz/seeds/$target" >"$log" 2>&1; then
    echo "   FAILED: see $log and build/fuzz/artifacts/"
    status=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  rss=$(grep -o 'stat::peak_rss_mb: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  corpus=$(ls "build/fuzz/corpus/$target" | wc -l)
  echo "   executions $runs, corpus $corpus files, peak memory $rss MB"
done
exit $status
