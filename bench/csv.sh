#!/usr/bin/env bash
# Builds and runs the CSV table session benchmark: a 100 MB CSV generated at run time, read by the
# engine, Python's csv.reader and `wc -l` in the same run; row pages, a cell edit with its mirror,
# and the memory of a session.
# Usage: bench/csv.sh [build folder] [rounds] (defaults: build, 5).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target bench_csv
"$build/bench/bench_csv" "${2:-5}"
