#!/usr/bin/env bash
# Runs real multi-threaded programs with libwuqmallocmt preloaded.
#   run-programs-mt.sh LIB PROBE quick|full
# quick: well under a minute for `make test`; full: the long run of `make soak`.
set -euo pipefail
lib=$1
probe=$2
mode=${3:-quick}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pre() { LD_PRELOAD="$lib" "$@"; }
# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"

echo "== threaded probe"
pre "$probe"

echo "== python3 test modules in parallel workers"
if [ "$mode" = quick ]; then
  jobs=2
  mods=(test_list test_json test_queue test_bisect test_struct test_thread)
else
  jobs=8
  mods=(test_list test_dict test_set test_json test_re test_struct test_bytes test_unicode
        test_math test_collections test_heapq test_bisect test_string test_textwrap
        test_difflib test_array test_pickle test_unicodedata test_fractions test_statistics
        test_long test_float test_tuple test_deque test_ordered_dict test_dataclasses test_csv
        test_zlib test_grammar test_types test_operator test_int test_format test_sort
        test_random test_base64 test_copy test_datetime test_queue test_thread test_threading
        test_concurrent_futures test_threading_local test_weakref)
fi
py=/usr/bin/python3
[ -x "$py" ] || py=python3
if "$py" -c 'import test.support' 2>/dev/null; then
  (cd "$work" && pre "$py" -m test -q -j"$jobs" "${mods[@]}")
elif [ "${CI:-}" = true ]; then
  echo "python3 test modules (libpython3.11-testsuite) not installed, and CI=true requires them" >&2
  exit 1
else
  echo "python3 test modules (libpython3.11-testsuite) not installed; skipped"
fi

gcc_same_object "$work" "$mode"

echo "== git gc --aggressive and fsck with 8 threads"
commits=$([ "$mode" = quick ] && echo 40 || echo 600)
repo="$work/repo"
git init -q "$repo"
(
  cd "$repo"
  git config user.email t@example.com
  git config user.name t
  for i in $(seq 1 "$commits"); do
    printf 'line %s\n%.0s' "$i" $(seq 1 $((i % 50 + 1))) > "file$((i % 17)).txt"
    head -c $((i * 37 % 5000 + 100)) /dev/urandom | base64 > "blob$((i % 29)).txt"
    git add -A
    git commit -qm "commit $i"
  done
  plain=$(git log --format=%H | sha1sum)
  pre git -c pack.threads=8 gc -q --aggressive
  pre git -c pack.threads=8 fsck --full --strict
  [ "$(pre git log --format=%H | sha1sum)" = "$plain" ]
  pre git -c pack.threads=8 -c index.threads=8 -c checkout.workers=8 status --short | wc -l
)
echo "preloaded programs: all passed"
