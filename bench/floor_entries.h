/* What both floors share: which entries are plain files, the lowercase name
 * of one as kestrin makes it, and the one pass over the directory. */
#ifndef KESTRIN_BENCH_FLOOR_ENTRIES_H_
#define KESTRIN_BENCH_FLOOR_ENTRIES_H_

#include <dirent.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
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

/* How a floor changes one name to its lowercase form; 0 when it did. */
typedef int (*change_name)(int dir_fd, const char *name, const char *lower);

/* `program DIR`: each plain file of DIR whose name holds a capital goes
 * through `change`, in one pass. The exit status is kestrin's. Static and
 * called once with a constant, so the compiler calls `change` directly. */
static int lowercase_directory(int argc, char **argv, const char *program,
                               change_name change) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s DIR\n", program);
    return 2;
  }
  DIR *dir = opendir(argv[1]);
  if (dir == NULL) return 255;
  const int dir_fd = dirfd(dir);
  int status = 0;
  struct dirent *entry;
  char lower[256];
  while ((entry = readdir(dir)) != NULL) {
    if (entry->d_name[0] == '.' || !is_plain(dir_fd, entry)) continue;
    if (!lowercase_name(entry->d_name, lower)) continue;
    if (change(dir_fd, entry->d_name, lower) != 0) {
      fprintf(stderr, "Unable to lowercase %s.\n", entry->d_name);
      status = 1;
    }
  }
  closedir(dir);
  return status;
}

#endif /* KESTRIN_BENCH_FLOOR_ENTRIES_H_ */
