#!/usr/bin/env bash
# Runs bench-alloc-workloads once per allocator (glibc, then each peer and
# libwuqmalloc preloaded) and prints one table of the mean CPU times.
#   compare-allocators.sh BUILD_DIR [min_time]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
min_time=${2:-0.3}
bin="$build/bench/allocator/bench-alloc-workloads"
# shellcheck source=peers.sh
. "$(dirname "$0")/peers.sh"
libs[wuqmalloc]="$build/allocator/libwuqmalloc.so"
order=(glibc jemalloc tcmalloc mimalloc wuqmalloc)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for name in "${order[@]}"; do
  lib=${libs[$name]}
  if [ -n "$lib" ] && [ ! -e "$lib" ]; then echo "skipping $name: $lib missing" >&2; continue; fi
  LD_PRELOAD="$lib" "$bin" --benchmark_min_time="$min_time" --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, '$1 ~ /_mean"$/ { gsub(/"/, "", $1); sub(/_mean$/, "", $1); print $1, $4 }' > "$tmp/$name"
done
printf '| workload |'
for name in "${order[@]}"; do [ -s "$tmp/$name" ] && printf ' %s |' "$name"; done
printf ' glibc / wuqmalloc |\n|---|'
for name in "${order[@]}"; do [ -s "$tmp/$name" ] && printf -- '---|'; done
printf -- '---|\n'
while read -r workload _; do
  printf '| %s |' "$workload"
  for name in "${order[@]}"; do
    [ -s "$tmp/$name" ] || continue
    printf ' %s |' "$(awk -v w="$workload" '$1 == w { printf "%.0f ns", $2 }' "$tmp/$name")"
  done
  g=$(awk -v w="$workload" '$1 == w { print $2 }' "$tmp/glibc")
  q=$(awk -v w="$workload" '$1 == w { print $2 }' "$tmp/wuqmalloc" 2>/dev/null || true)
  if [ -n "$g" ] && [ -n "$q" ]; then awk -v g="$g" -v q="$q" 'BEGIN { printf " %.2fx |\n", g / q }'; else echo " - |"; fi
done < "$tmp/glibc"
