/* The safe floor for a file system that cannot make a case change
 * directly: one pass over the directory, and for each plain file whose name
 * holds a capital, a rename to a hidden name and then to the lowercase
 * name, each with the kernel's no-replace check, as a program that never
 * replaces a file must make it. Where the file system refuses the flag
 * (fusefat has no rename2: EINVAL, after the kernel's own lookup found the
 * new name free), the rename is made without it.
 *
 *     floor_safe_two_renames DIR
 */
#define _GNU_SOURCE
#include <errno.h>
#include <stdio.h>
#include <unistd.h>

#include "floor_entries.h"

static int rename_without_replacing(int dir_fd, const char *from,
                                    const char *to) {
  if (renameat2(dir_fd, from, dir_fd, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL) return -1;
  return renameat(dir_fd, from, dir_fd, to);
}

static int rename_through_hidden_name(int dir_fd, const char *name,
                                      const char *lower) {
  char hidden[300];
  snprintf(hidden, sizeof hidden, ".floor-%ld-%s", (long)getpid(), lower);
  if (rename_without_replacing(dir_fd, name, hidden) != 0) return -1;
  return rename_without_replacing(dir_fd, hidden, lower);
}

int main(int argc, char **argv) {
  return lowercase_directory(argc, argv, "floor_safe_two_renames",
                             rename_through_hidden_name);
}
