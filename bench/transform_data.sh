#!/usr/bin/env bash
# Builds and runs the structured-data transformation benchmark: JSON minify and key sorting beside
# jq, XML format beside xmllint, YAML to JSON beside Python's yaml.safe_load + json.dump.
# Usage: bench/transform_data.sh [build folder] [rounds] (defaults: build, 3).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target bench_transform_data
"$build/bench/bench_transform_data" "${2:-3}"
