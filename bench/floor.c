/* The floor: the least work that lowercases a directory. One pass over the
 * directory, each plain file renamed relative to the directory's descriptor,
 * never replacing another file; hidden files, directories and special files
 * passed over, as kestrin does.
 *
 *     floor DIR
 */
#define _GNU_SOURCE
#include <stdio.h>

#include "floor_entries.h"

static int rename_without_replacing(int dir_fd, const char *name,
                                    const char *lower) {
  return renameat2(dir_fd, name, dir_fd, lower, RENAME_NOREPLACE);
}

int main(int argc, char **argv) {
  return lowercase_directory(argc, argv, "floor", rename_without_replacing);
}
