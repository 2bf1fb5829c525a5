/* What both floors share: which entries are plain files, and the lowercase
 * name of one, as kestrin makes it. */
#ifndef KESTRIN_BENCH_FLOOR_ENTRIES_H_
#define KESTRIN_BENCH_FLOOR_ENTRIES_H_

#include <dirent.h>
#include <fcntl.h>
#include <stddef.h>
#include <sys/stat.h>

static int is_plain(int dir_fd, const struct dirent *entry) {
  struct stat status;
  switch (entry->d_type) {
    case DT_REG: return 1;
    case DT_LNK:
    case DT_UNKNOWN:
      if (fstatat(dir_fd, entry->d_name, &status, 0) != 0) return 1;
      return S_ISREG(status.st_mode);
    default: return 0;
  }
}

/* Writes the lowercase form of `name` to `lower` (256 bytes); returns
 * whether any letter changed. */
static int lowercase_name(const char *name, char *lower) {
  int changed = 0;
  size_t i = 0;
  for (; name[i] != '\0'; ++i) {
    const char c = name[i];
    changed |= c >= 'A' && c <= 'Z';
    lower[i] = (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c;
  }
  lower[i] = '\0';
  return changed;
}

#endif /* KESTRIN_BENCH_FLOOR_ENTRIES_H_ */
