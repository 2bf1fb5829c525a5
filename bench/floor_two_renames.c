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
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "floor_entries.h"
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: floor_two_renames DIR\n");
    return 2;
  }
  DIR *dir = opendir(argv[1]);
  if (dir == NULL) return 255;
  const int dir_fd = dirfd(dir);
  int status = 0;
  struct dirent *entry;
  char lower[256];
  char hidden[300];
  while ((entry = readdir(dir)) != NULL) {
    if (entry->d_name[0] == '.' || !is_plain(dir_fd, entry)) continue;
    const int changed = lowercase_name(entry->d_name, lower);
    if (!changed) continue;
    snprintf(hidden, sizeof hidden, ".floor-%ld-%s", (long)getpid(), lower);
    if (renameat(dir_fd, entry->d_name, dir_fd, hidden) != 0 ||
        renameat(dir_fd, hidden, dir_fd, lower) != 0) {
      fprintf(stderr, "Unable to lowercase %s.\n", entry->d_name);
      status = 1;
    }
  }
  closedir(dir);
  return status;
}
