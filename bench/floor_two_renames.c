/* The floor for a file system that cannot make a case change directly: one
 * pass over the directory, and for each plain file whose name holds a
 * capital, a rename to a hidden name and then to the lowercase name, both
 * relative to the directory's descriptor. It checks nothing: where the file
 * system refuses the no-replace flag (fusefat), a plain rename is the least
 * that can be done.
 *
 *     floor_two_renames DIR
 */
#define _GNU_SOURCE
#include <stdio.h>
#include <unistd.h>

#include "floor_entries.h"

static int rename_through_hidden_name(int dir_fd, const char *name,
                                      const char *lower) {
  char hidden[300];
  snprintf(hidden, sizeof hidden, ".floor-%ld-%s", (long)getpid(), lower);
  if (renameat(dir_fd, name, dir_fd, hidden) != 0) return -1;
  return renameat(dir_fd, hidden, dir_fd, lower);
}

int main(int argc, char **argv) {
  return lowercase_directory(argc, argv, "floor_two_renames",
                             rename_through_hidden_name);
}
