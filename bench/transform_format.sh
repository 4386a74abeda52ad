#!/usr/bin/env bash
# Builds and runs the code formatting benchmarks: 100 KB of TypeScript, CSS and Markdown formatted by
# the actions beside prettier's CLI under node in the same run, the first format after start and the
# memory the formatter context adds; then 11 MiB of JSON formatted beside `jq .`.
# Usage: bench/transform_format.sh [build folder] [rounds].
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target bench_transform_format bench_transform_format_json
"$build/bench/bench_transform_format" "${2:-5}"
echo
"$build/bench/bench_transform_format_json" "${2:-5}"
