/* Threaded probe for the multi-thread library: eight threads churn
   pattern-checked blocks, one forks, and the child allocates. */
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "aligned_calls.h"

/* Counts blocks whose last byte lost its pattern; the workers update it with relaxed atomic adds. */
static int bad;

static void* work(void* arg) {
  unsigned seed = (unsigned)(uintptr_t)arg;
  unsigned char* v[500];
  size_t n[500];
  for (int r = 0; r < 100; r++) {
    for (int i = 0; i < 500; i++) {
      seed = seed * 1103515245u + 12345u;
      /* The per-thread linear congruential seed gives every 50th block a size of up to 300,000
         bytes and the rest up to 3,000. */
      n[i] = (seed >> 8) % (i % 50 == 0 ? 300000 : 3000) + 1;
      v[i] = malloc(n[i]);
      memset(v[i], i & 255, n[i]);
    }
    for (int i = 0; i < 500; i++) {
      if (v[i][n[i] - 1] != (unsigned char)(i & 255)) __atomic_add_fetch(&bad, 1, __ATOMIC_RELAXED);
      free(v[i]);
    }
  }
  return NULL;
}

int main(void) {
  pthread_t t[8];
  for (int i = 0; i < 8; i++) pthread_create(&t[i], NULL, work, (void*)(uintptr_t)(i + 1));
  /* The fork happens while all eight workers may be inside the allocator, so the child's 1,000
     allocations of 1 .. 70,000 bytes check that its allocator state is usable. */
  pid_t pid = fork();
  if (pid == 0) {
    for (int k = 0; k < 1000; k++) free(malloc((size_t)k * 41 % 70000 + 1));
    /* _exit leaves the child without running exit handlers. */
    _exit(0);
  }
  int status = 1;
  waitpid(pid, &status, 0);
  for (int i = 0; i < 8; i++) pthread_join(t[i], NULL);
  void* a = aligned_alloc(4096, 100);
  const int misaligned = aligned_calls_misaligned();
  if (bad || status != 0 || ((uintptr_t)a & 4095) || misaligned) {
    printf("probe: %d wrong blocks, child status %d, %d misaligned\n", bad, status, misaligned);
    return 1;
  }
  free(a);
  printf("probe: threads, fork and aligned_alloc fine\n");
  return 0;
}
