/* Runs with libwuqmalloc preloaded: checks that the process's allocation
 * functions are the library's and behave as documented. Exit status 0 on
 * success; a message on standard error otherwise. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <malloc.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failures;
#define CHECK(cond)                                                   \
  do {                                                                \
    if (!(cond)) {                                                    \
      fprintf(stderr, "probe: %s:%d: %s\n", __FILE__, __LINE__, #cond); \
      failures++;                                                     \
    }                                                                 \
  } while (0)

#include "aligned_calls.h"

int main(void) {
  volatile size_t huge = SIZE_MAX; /* keeps the compiler from judging the calls */
  const char* (*props)(void) = (const char* (*)(void))dlsym(RTLD_DEFAULT, "wuqmalloc_get_properties");
  CHECK(props != NULL);
  if (props) CHECK(strcmp(props(), "") == 0);
  CHECK(dlsym(RTLD_DEFAULT, "the_allocator") != NULL);

  /* The first request above 512 KiB, here a growth by realloc into a run
   * class, finds the class table filled for it. */
  char* grown = malloc(100);
  CHECK(grown != NULL);
  grown = realloc(grown, 1500000);
  CHECK(grown != NULL && malloc_usable_size(grown) == 1579008); /* growth rounded to 1,572,864 */
  free(grown);

  static const size_t req[][2] = {{0, 8},       {1, 8},       {9, 16},      {13, 16},
                                  {17, 24},     {40, 40},     {100, 112},   {209, 256},
                                  {3969, 4224}, {8321, 8832}, {2099200, 2105344},
                                  {31580160, 31580160}};
  for (size_t i = 0; i < sizeof req / sizeof req[0]; i++) {
    void* p = malloc(req[i][0]);
    CHECK(p != NULL && ((uintptr_t)p & 7) == 0);
    CHECK(malloc_usable_size(p) == req[i][1]);
    free(p);
  }
  errno = 0;
  CHECK(malloc(huge) == NULL && errno == ENOMEM);
  errno = 0;
  CHECK(calloc(huge, 2) == NULL && errno == ENOMEM);
  char* volatile p = malloc(50); /* volatile: still used after the failed realloc */
  memset(p, 'x', 50);
  errno = 0;
  CHECK(realloc(p, huge) == NULL && errno == ENOMEM);
  CHECK(p[49] == 'x');
  errno = 77;
  free(p);
  CHECK(errno == 77);

  /* aligned_alloc is the C library's; its blocks go back to it through free */
  void* al = aligned_alloc(256, 1000);
  CHECK(al != NULL && ((uintptr_t)al & 255) == 0);
  CHECK(malloc_usable_size(al) >= 1000);
  free(al);
  CHECK(aligned_calls_misaligned() == 0);

  unsigned char* z = calloc(1000, 1000);
  for (int i = 0; i < 1000000; i += 999) CHECK(z[i] == 0);
  free(z);

  /* memcpy and memset are the library's too */
  void* (*mc)(void*, const void*, size_t) = (void* (*)(void*, const void*, size_t))dlsym(RTLD_DEFAULT, "memcpy");
  Dl_info info;
  if (mc && dladdr((void*)mc, &info)) CHECK(strstr(info.dli_fname, "wuqmalloc") != NULL);
  return failures ? 1 : 0;
}
