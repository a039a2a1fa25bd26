# Checks shared by the preloaded-program runs of both allocator builds.
# Expects `pre` (runs a command with the library preloaded) to be defined.

# gcc compiles a generated file of many functions to an object identical to
# the one it builds without the library: gcc_same_object WORK quick|full
gcc_same_object() {
  local work=$1 mode=$2
  echo "== gcc compiles a large file to the same object"
  local funcs
  funcs=$([ "$mode" = quick ] && echo 300 || echo 6000)
  python3 - "$work/big.c" "$funcs" <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
with open(path, "w") as f:
    f.write("#include <string.h>\nstruct s { int a[16]; char name[32]; double d; };\n")
    for i in range(n):
        f.write(f"int f{i}(struct s *p, int x) {{ int r = x * {i % 97 + 1};\n"
                f"  for (int k = 0; k < 16; k++) r += p->a[k] ^ (k * {i % 13});\n"
                f"  if (r & 1) memcpy(p->name, \"n{i}\", {len(str(i)) + 2});\n"
                f"  switch (r % 5) {{ case 0: return r; case 1: return r + {i}; default: return (int)(p->d * r); }} }}\n")
PY
  gcc -O2 -c "$work/big.c" -o "$work/plain.o"
  pre gcc -O2 -c "$work/big.c" -o "$work/preloaded.o"
  cmp "$work/plain.o" "$work/preloaded.o"
}
