# The allocators every comparison runs against: glibc (nothing preloaded) and
# the Debian builds of jemalloc, tcmalloc and mimalloc. Callers add their own.
libdir=/usr/lib/$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)
declare -A libs=(
  [glibc]=""
  [jemalloc]="$libdir/libjemalloc.so.2"
  [tcmalloc]="$libdir/libtcmalloc.so.4"
  [mimalloc]="$libdir/libmimalloc.so.2"
)
