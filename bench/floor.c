/* The floor: the least work that lowercases a directory. One pass over the
 * directory, each plain file renamed relative to the directory's descriptor,
 * never replacing another file; hidden files, directories and special files
 * passed over, as kestrin does.
 *
 *     floor DIR
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "floor_entries.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: floor DIR\n");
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
    const int changed = lowercase_name(entry->d_name, lower);
    if (changed &&
        renameat2(dir_fd, entry->d_name, dir_fd, lower, RENAME_NOREPLACE) != 0) {
      fprintf(stderr, "Unable to lowercase %s.\n", entry->d_name);
      status = 1;
    }
  }
  closedir(dir);
  return status;
}
