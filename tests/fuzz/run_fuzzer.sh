#!/usr/bin/env bash
# Runs one libFuzzer target from its seed corpus for FUZZ_SECONDS seconds
# (default 5). New inputs go to a work corpus beside the binary, never into
# the seeds, and so does the input of a failure (crash-*, timeout-*).
# Usage: run_fuzzer.sh TARGET SEED_DIR
set -euo pipefail
target=$1
seeds=$2
work=$(dirname "$target")/work/$(basename "$target")
mkdir -p "$work/corpus"
exec "$target" -max_total_time="${FUZZ_SECONDS:-5}" -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/corpus" "$seeds"
