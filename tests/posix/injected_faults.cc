#include "posix/injected_faults.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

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

// The fault that this call gets, counted off: null where it passes.
const CallFault* FaultOfCall(std::vector<CallFault>& faults) {
  for (CallFault& fault : faults) {
    if (fault.count == 0) continue;
    if (fault.count > 0) --fault.count;
    return fault.error != 0 ? &fault : nullptr;
  }
  return nullptr;
}

// The call's result as its fault gives it: `make` runs unless the call
// fails before it is made.
template <typename Make>
int WithFault(std::vector<CallFault>& faults, Make make) {
  const CallFault* fault = FaultOfCall(faults);
  if (fault == nullptr) return make();
  const int error = fault->error;
  if (fault->made) make();
  errno = error;
  return -1;
}

int RealRenameat(int from_fd, const char* from, int to_fd, const char* to) {
  static const auto next =
      Next<int (*)(int, const char*, int, const char*)>("renameat");
  return next(from_fd, from, to_fd, to);
}

void ReplaceAfterLink(int directory_fd, const char* name) {
  if (g_faults.replaced_after_link.empty()) return;
  const std::string other = std::string(name) + ".other";
  const int fd = openat(directory_fd, other.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string& contents = g_faults.replaced_after_link;
  if (write(fd, contents.data(), contents.size()) < 0) {
    // The test reads the file back and sees what is missing.
  }
  close(fd);
  RealRenameat(directory_fd, other.c_str(), directory_fd, name);
  g_faults.replaced_after_link.clear();  // once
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
  ++g_faults.counts.renameat2;
  if (g_faults.renameat2_refuses_flag && flags != 0) {
    if (g_faults.flag_refusal != EINVAL) {
      errno = g_faults.flag_refusal;
      return -1;
    }
    // As Linux does: a new name that is taken is EEXIST before the file
    // system is asked, and the file system refuses the flag.
    struct stat status;
    errno =
        fstatat(to_fd, to, &status, AT_SYMLINK_NOFOLLOW) == 0 ? EEXIST : EINVAL;
    return -1;
  }
  return WithFault(g_faults.renameat2,
                   [&] { return next(from_fd, from, to_fd, to, flags); });
}

}  // extern "C"

namespace {

// Whether `name` is, or lies in a directory that is, one of the program's
// own: ".kestrin-...".
bool IsTheProgramsOwn(int directory_fd, const char* name) {
  const auto own = [](const char* path) {
    const char* last = std::strrchr(path, '/');
    return std::strncmp(last == nullptr ? path : last + 1, ".kestrin-", 9) == 0;
  };
  if (own(name)) return true;
  if (std::strchr(name, '/') != nullptr) {
    const std::string directory(name, std::strrchr(name, '/'));
    return own(directory.c_str());
  }
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(directory_fd);
  const ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
  if (directory_fd == AT_FDCWD || length <= 0) return false;
  path[length] = '\0';
  return own(path);
}

}  // namespace

extern "C" {

int renameat(int from_fd, const char* from, int to_fd, const char* to) {
  ++g_faults.counts.renameat;
  if (IsTheProgramsOwn(to_fd, to)) {
    ++g_faults.counts.renameat_onto_temporary_names;
    struct stat status;
    if (std::strchr(to, '/') == nullptr && fstat(to_fd, &status) == 0) {
      g_faults.aside_directory = status;
    }
  }
  return WithFault(g_faults.renameat,
                   [&] { return RealRenameat(from_fd, from, to_fd, to); });
}

int linkat(int from_fd, const char* from, int to_fd, const char* to,
           int flags) {
  static const auto next =
      Next<int (*)(int, const char*, int, const char*, int)>("linkat");
  ++g_faults.counts.linkat;
  if (g_faults.linkat_refused) {
    errno = EPERM;
    return -1;
  }
  CreateMeanwhile(to_fd, to);
  return WithFault(g_faults.linkat, [&] {
    const int result = next(from_fd, from, to_fd, to, flags);
    if (result == 0) ReplaceAfterLink(to_fd, to);
    return result;
  });
}

int unlinkat(int directory_fd, const char* name, int flags) {
  static const auto next = Next<int (*)(int, const char*, int)>("unlinkat");
  ++g_faults.counts.unlinkat;
  if (g_faults.signal_before_unlinkat != 0) {
    const int signal_number = g_faults.signal_before_unlinkat;
    g_faults.signal_before_unlinkat = 0;  // once
    kill(getpid(), signal_number);
  }
  return WithFault(g_faults.unlinkat,
                   [&] { return next(directory_fd, name, flags); });
}

int mkdirat(int directory_fd, const char* name, mode_t mode) {
  static const auto next = Next<int (*)(int, const char*, mode_t)>("mkdirat");
  CreateMeanwhile(directory_fd, name);
  return next(directory_fd, name, mode);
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
