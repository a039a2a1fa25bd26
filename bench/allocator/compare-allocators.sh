#!/usr/bin/env bash
# Runs bench-alloc-workloads once per allocator (glibc, then each peer and
# libwuqmalloc preloaded) and prints one table of the CPU times.
#   compare-allocators.sh BUILD_DIR [min_time] [rounds]
# The allocators take turns, one run each per round, so that a change in the
# load of a shared machine hits all of them alike; each cell is the median
# of the rounds (per benchmark iteration).
# PIN_CPU=n runs every process on processor n (taskset), which takes the
# moves between processors out of the figures.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
min_time=${2:-0.3}
rounds=${3:-3}
bin="$build/bench/allocator/bench-alloc-workloads"
# shellcheck source=peers.sh
. "$(dirname "$0")/peers.sh"
libs[wuqmalloc]="$build/allocator/libwuqmalloc.so"
order=(glibc jemalloc tcmalloc mimalloc wuqmalloc)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for round in $(seq 1 "$rounds"); do
  for name in "${order[@]}"; do
    lib=${libs[$name]}
    if [ -n "$lib" ] && [ ! -e "$lib" ]; then
      [ "$round" = 1 ] && echo "skipping $name: $lib missing" >&2
      continue
    fi
    LD_PRELOAD="$lib" ${PIN_CPU:+taskset -c "$PIN_CPU"} "$bin" --benchmark_min_time="$min_time" --benchmark_format=csv 2>/dev/null |
      awk -F, 'NR > 1 && $1 ~ /^"/ { gsub(/"/, "", $1); print $1, $4 }' >> "$tmp/$name.all"
  done
done
# Median of the rounds per workload, in the order the benchmark lists them.
for name in "${order[@]}"; do
  [ -s "$tmp/$name.all" ] || continue
  awk '{ n[$1]++; v[$1, n[$1]] = $2; if (!($1 in seen)) { seen[$1] = 1; names[++k] = $1 } }
       END {
         for (i = 1; i <= k; i++) {
           w = names[i]; m = n[w]
           for (a = 1; a <= m; a++) s[a] = v[w, a]
           for (a = 1; a <= m; a++) for (b = a + 1; b <= m; b++) if (s[b] < s[a]) { t = s[a]; s[a] = s[b]; s[b] = t }
           print w, (m % 2 ? s[(m + 1) / 2] : (s[m / 2] + s[m / 2 + 1]) / 2)
         }
       }' "$tmp/$name.all" > "$tmp/$name"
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
