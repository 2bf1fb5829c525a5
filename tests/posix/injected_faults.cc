#include "posix/injected_faults.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

InjectedFaults g_faults;

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void CreateMeanwhile(int directory_fd, const char* name) {
  if (g_faults.created_meanwhile.empty() ||
      g_faults.created_meanwhile != name) {
    return;
  }
  g_faults.created_meanwhile.clear();  // once
  const int fd =
      openat(directory_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string& contents = g_faults.created_contents;
  if (write(fd, contents.data(), contents.size()) < 0) {
    // The test reads the file back and sees what is missing.
  }
  close(fd);
}

}  // namespace

InjectedFaults& Faults() { return g_faults; }

void ClearFaults() { g_faults = InjectedFaults{}; }

extern "C" {

dirent* readdir(DIR* directory) {
  static const auto next = Next<dirent* (*)(DIR*)>("readdir");
  if (g_faults.readdir_fails_after == 0) {
    errno = EIO;
    return nullptr;
  }
  if (g_faults.readdir_fails_after > 0) --g_faults.readdir_fails_after;
  return next(directory);
}

int renameat2(int from_fd, const char* from, int to_fd, const char* to,
              unsigned int flags) {
  static const auto next =
      Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  if (g_faults.renameat2_refuses_flag && flags != 0) {
    // As Linux does: a new name that is taken is EEXIST before the file
    // system is asked, and the file system refuses the flag.
    struct stat status;
    errno =
        fstatat(to_fd, to, &status, AT_SYMLINK_NOFOLLOW) == 0 ? EEXIST : EINVAL;
    return -1;
  }
  return next(from_fd, from, to_fd, to, flags);
}

int linkat(int from_fd, const char* from, int to_fd, const char* to,
           int flags) {
  static const auto next =
      Next<int (*)(int, const char*, int, const char*, int)>("linkat");
  if (g_faults.linkat_refused) {
    errno = EPERM;
    return -1;
  }
  CreateMeanwhile(to_fd, to);
  return next(from_fd, from, to_fd, to, flags);
}

int fstatat(int directory_fd, const char* name, struct stat* status,
            int flags) {
  static const auto next =
      Next<int (*)(int, const char*, struct stat*, int)>("fstatat");
  const int result = next(directory_fd, name, status, flags);
  if (result != 0 && errno == ENOENT) {
    CreateMeanwhile(directory_fd, name);
    errno = ENOENT;
  }
  return result;
}

}  // extern "C"
