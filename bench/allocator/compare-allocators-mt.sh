#!/usr/bin/env bash
# Runs bench-alloc-mt-workloads once per allocator (glibc, then each peer and
# libwuqmallocmt preloaded) and prints one table of the mean wall times and
# each run's peak resident set.
#   compare-allocators-mt.sh BUILD_DIR [min_time]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
min_time=${2:-0.3}
bin="$build/bench/allocator/bench-alloc-mt-workloads"
# shellcheck source=peers.sh
. "$(dirname "$0")/peers.sh"
libs[wuqmallocmt]="$build/allocator/libwuqmallocmt.so"
order=(glibc jemalloc tcmalloc mimalloc wuqmallocmt)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for name in "${order[@]}"; do
  lib=${libs[$name]}
  if [ -n "$lib" ] && [ ! -e "$lib" ]; then echo "skipping $name: $lib missing" >&2; continue; fi
  LD_PRELOAD="$lib" /usr/bin/time -f '%M' -o "$tmp/$name.rss" "$bin" --benchmark_min_time="$min_time" \
    --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, '$1 ~ /_mean"$/ { gsub(/"/, "", $1); sub(/_mean$/, "", $1); sub(/\/real_time$/, "", $1); print $1, $3 }' \
    > "$tmp/$name"
done
printf '| workload (wall ms per iteration) |'
for name in "${order[@]}"; do [ -s "$tmp/$name" ] && printf ' %s |' "$name"; done
printf '\n|---|'
for name in "${order[@]}"; do [ -s "$tmp/$name" ] && printf -- '---|'; done
printf '\n'
while read -r workload _; do
  printf '| %s |' "$workload"
  for name in "${order[@]}"; do
    [ -s "$tmp/$name" ] || continue
    printf ' %s |' "$(awk -v w="$workload" '$1 == w { printf "%.2f", $2 }' "$tmp/$name")"
  done
  printf '\n'
done < "$tmp/glibc"
printf '| peak RSS of the run (MiB) |'
for name in "${order[@]}"; do
  [ -s "$tmp/$name" ] && printf ' %s |' "$(awk '{ printf "%.0f", $1 / 1024 }' "$tmp/$name.rss")"
done
printf '\n'
