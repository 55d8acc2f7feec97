#!/bin/sh
# Our parse and validation benchmarks and simple-hl7's parse of the same sample files, one after
# the other in one run, with the machine's load before and after (the machine may be shared, so a
# figure means little without it).
#   bench/compare_parse.sh [BUILD_DIR] [SECONDS] [ROUNDS]
# ROUNDS > 1 then times the sample runs of both sides in turn that many times more, so that a
# machine whose speed drifts is seen by both: compare the best and the middle rounds.
# QV_BENCH_CPUS=LIST (taskset's form, e.g. 1-4) runs both sides on those processors only: on a
# shared machine some processors can be slower than others for minutes at a time.
# QV_BENCH_CPUS=fastest:N picks the N fastest processors afresh before each round (bench/fastest_cpus.py)
# and runs both sides of the round on them; N of 2 or more leaves node its helper threads.
set -e
BUILD_DIR=${1:-build}
SECONDS_EACH=${2:-3}
ROUNDS=${3:-1}
HERE=$(cd "$(dirname "$0")/.." && pwd)
SAMPLES="$HERE/../shared/samples/hl7v2"
PEER="$BUILD_DIR/bench-peer"
PIN=""
pin() {
  case "${QV_BENCH_CPUS:-}" in
    "") PIN="" ;;
    fastest:*) PIN="taskset -c $(python3 "$HERE/bench/fastest_cpus.py" "${QV_BENCH_CPUS#fastest:}")" ;;
    *) PIN="taskset -c $QV_BENCH_CPUS" ;;
  esac
  if [ -n "$PIN" ]; then echo "pinned: $PIN"; fi
}
"$HERE/scripts/install-bench-peer.sh" "$BUILD_DIR"
echo "load before: $(cat /proc/loadavg) on $(nproc) processors${QV_BENCH_CPUS:+, both sides on processors $QV_BENCH_CPUS}"
pin
$PIN "$BUILD_DIR/bin/qvbench" --benchmark_min_time="$SECONDS_EACH" \
  --benchmark_filter='BM_ParseSampleMessages|BM_ParseAndWalkSampleMessages|BM_ParseAndValidateSamples|BM_ParseAndValidateOruR01|BM_ParseLargeBase64Value|BM_ParseFieldSeparatorRun'
NODE_PATH="$PEER/node_modules" $PIN node --expose-gc "$HERE/bench/peer/simple_hl7_bench.js" "$SAMPLES" "$SECONDS_EACH" big
round=1
while [ "$round" -lt "$ROUNDS" ]; do
  round=$((round + 1))
  echo "round $round: load $(cut -d' ' -f1-3 /proc/loadavg)"
  pin
  $PIN "$BUILD_DIR/bin/qvbench" --benchmark_min_time="$SECONDS_EACH" \
    --benchmark_filter='BM_ParseAndWalkSampleMessages|BM_ParseAndValidateSamples' 2>/dev/null | grep '^BM_'
  NODE_PATH="$PEER/node_modules" $PIN node "$HERE/bench/peer/simple_hl7_bench.js" "$SAMPLES" "$SECONDS_EACH"
done
echo "load after: $(cat /proc/loadavg)"
