/* Makes a benchmark fixture quickly: reads names ended by NUL bytes from
 * standard input and creates each as a file in DIR that holds its own name.
 * A million files take seconds this way, not minutes.
 *
 *     make_files DIR < names
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: make_files DIR < names\n");
    return 2;
  }
  const int dir_fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) {
    perror(argv[1]);
    return 1;
  }
  char name[4096];
  size_t length = 0;
  int c;
  while ((c = getchar()) != EOF) {
    if (c != '\0') {
      if (length + 1 >= sizeof name) return 1;
      name[length++] = (char)c;
      continue;
    }
    name[length] = '\0';
    const int fd = openat(dir_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          0644);
    if (fd < 0 || write(fd, name, length) != (ssize_t)length || close(fd) != 0) {
      perror(name);
      return 1;
    }
    length = 0;
  }
  return 0;
}
