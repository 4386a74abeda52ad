#!/usr/bin/env bash
# Builds and runs the text transformation benchmark: Base64, gzip, sorting, de-duplication and case
# on big inputs beside base64, gzip, sort, awk and tr in the same run.
# Usage: bench/transform_text.sh [build folder] [rounds] (defaults: build, 5).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target bench_transform_text
"$build/bench/bench_transform_text" "${2:-5}"
