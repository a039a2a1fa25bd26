/*
 * Runs the fuzz harness over saved inputs without libFuzzer, for builds that
 * have no libFuzzer (the aarch64 cross build under qemu): every file named on
 * the command line, and every file of every folder named, in name order.
 * Each input is copied into a buffer of its own size, as libFuzzer does.
 * Fails when no input was found, so that an empty corpus cannot pass.
 */
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

static unsigned long replayed;

static int replay_file(const char *path)
{
    FILE *f = fopen(path, "rb");
    if (f == NULL) {
        perror(path);
        return -1;
    }
    size_t cap = 4096, len = 0;
    uint8_t *all = malloc(cap);
    if (all == NULL) {
        fclose(f);
        return -1;
    }
    size_t got;
    while ((got = fread(all + len, 1, cap - len, f)) > 0) {
        len += got;
        if (len == cap) {
            uint8_t *bigger = realloc(all, cap * 2);
            if (bigger == NULL) {
                free(all);
                fclose(f);
                return -1;
            }
            all = bigger;
            cap *= 2;
        }
    }
    int failed = ferror(f);
    fclose(f);
    if (failed) {
        fprintf(stderr, "%s: read error\n", path);
        free(all);
        return -1;
    }
    uint8_t *exact = malloc(len ? len : 1);
    if (exact == NULL) {
        free(all);
        return -1;
    }
    if (len) memcpy(exact, all, len);
    free(all);
    LLVMFuzzerTestOneInput(exact, len);
    free(exact);
    replayed++;
    return 0;
}

static int by_name(const struct dirent **a, const struct dirent **b)
{
    return strcmp((*a)->d_name, (*b)->d_name);
}

static int replay_path(const char *path)
{
    struct stat st;
    if (stat(path, &st) != 0) {
        perror(path);
        return -1;
    }
    if (!S_ISDIR(st.st_mode)) return replay_file(path);
    struct dirent **names;
    int n = scandir(path, &names, NULL, by_name);
    if (n < 0) {
        perror(path);
        return -1;
    }
    int rc = 0;
    for (int i = 0; i < n; i++) {
        const char *name = names[i]->d_name;
        if (rc == 0 && name[0] != '.') {
            size_t size = strlen(path) + strlen(name) + 2;
            char *full = malloc(size);
            if (full == NULL) {
                rc = -1;
            } else {
                snprintf(full, size, "%s/%s", path, name);
                if (stat(full, &st) == 0 && S_ISREG(st.st_mode)) rc = replay_file(full);
                free(full);
            }
        }
        free(names[i]);
    }
    free(names);
    return rc;
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s FILE|FOLDER...\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; i++)
        if (replay_path(argv[i]) != 0) return 1;
    printf("replayed %lu inputs\n", replayed);
    return replayed ? 0 : 1;
}
