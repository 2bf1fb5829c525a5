// The faults that a real file system, kernel or container gives now and
// then, in one table that both injectors read: the library preloaded into
// the end-to-end runs (e2e/fault_shim.cc, where a plan names them in its
// variables) and the POSIX tests' own stand-ins for the C library's calls
// (posix/injected_faults.cc, where a test names them). A kind added here is
// one that both can put in, by its name.
#ifndef KESTRIN_TESTS_FAULT_KINDS_H_
#define KESTRIN_TESTS_FAULT_KINDS_H_

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// The calls that a kind takes.
enum class FaultedCall {
  kCountedCall,     // one call that a plan counts (by default, one that
                    // makes or removes a name)
  kRenameWithFlag,  // renameat2 asked with a flag: the no-replace flag
  kLink,            // linkat
};

// Which of those calls it takes, by the names they are given.
enum class FaultScope {
  kEvery,
  // Every one, but where the new name is taken the error is EEXIST: Linux
  // checks that before it asks the file system, which refuses the flag.
  kTakenNewNameFirst,
  // Only a call on a file that another user owns.
  kAnothersFile,
};

struct FaultKind {
  const char* name;
  FaultedCall call;
  int error;
  FaultScope scope;
};

constexpr FaultKind kFaultKinds[] = {
    // One call, counted, fails with the error of the kind's name: a device,
    // a full disk, a name found taken (NFS's answer to a retransmitted
    // call), refusals that read as a platform's, and a server's. A plan
    // may have it made first and then reported failed (its reply lost).
    {"EIO", FaultedCall::kCountedCall, EIO, FaultScope::kEvery},
    {"ENOSPC", FaultedCall::kCountedCall, ENOSPC, FaultScope::kEvery},
    {"EEXIST", FaultedCall::kCountedCall, EEXIST, FaultScope::kEvery},
    {"EPERM", FaultedCall::kCountedCall, EPERM, FaultScope::kEvery},
    {"ENOSYS", FaultedCall::kCountedCall, ENOSYS, FaultScope::kEvery},
    {"EACCES", FaultedCall::kCountedCall, EACCES, FaultScope::kEvery},
    {"ENOENT", FaultedCall::kCountedCall, ENOENT, FaultScope::kEvery},
    {"EBUSY", FaultedCall::kCountedCall, EBUSY, FaultScope::kEvery},
    {"EROFS", FaultedCall::kCountedCall, EROFS, FaultScope::kEvery},
    {"EDQUOT", FaultedCall::kCountedCall, EDQUOT, FaultScope::kEvery},
    {"EINVAL", FaultedCall::kCountedCall, EINVAL, FaultScope::kEvery},
    {"EOPNOTSUPP", FaultedCall::kCountedCall, EOPNOTSUPP, FaultScope::kEvery},
    {"ESTALE", FaultedCall::kCountedCall, ESTALE, FaultScope::kEvery},
    {"EXDEV", FaultedCall::kCountedCall, EXDEV, FaultScope::kEvery},
    {"ENAMETOOLONG", FaultedCall::kCountedCall, ENAMETOOLONG,
     FaultScope::kEvery},
    // Standing refusals: every call that the kind takes gets it.
    // The no-replace flag refused by the file system (NFS, many FUSE
    // drivers).
    {"flag-refused", FaultedCall::kRenameWithFlag, EINVAL,
     FaultScope::kTakenNewNameFirst},
    // The call refused whatever it is asked, as a container's seccomp
    // profile answers a call it does not know.
    {"flag-call-refused", FaultedCall::kRenameWithFlag, EPERM,
     FaultScope::kEvery},
    // A kernel without the call, and one whose file system takes no flag.
    {"flag-call-missing", FaultedCall::kRenameWithFlag, ENOSYS,
     FaultScope::kEvery},
    {"flag-unsupported", FaultedCall::kRenameWithFlag, EOPNOTSUPP,
     FaultScope::kEvery},
    // No hard links on the volume (FAT, exFAT).
    {"links-refused", FaultedCall::kLink, EPERM, FaultScope::kEvery},
    // Linux's fs.protected_hardlinks: no link to a file that the user
    // neither owns nor can write (root is spared it; the tests run as root).
    {"protected-links", FaultedCall::kLink, EPERM, FaultScope::kAnothersFile},
};

// The kind of that name, or null.
inline const FaultKind* FaultKindNamed(const char* name) {
  for (const FaultKind& kind : kFaultKinds) {
    if (std::strcmp(kind.name, name) == 0) return &kind;
  }
  return nullptr;
}

// The standing kind that takes `call` with `error`, or null.
inline const FaultKind* FaultKindOf(FaultedCall call, int error) {
  for (const FaultKind& kind : kFaultKinds) {
    if (kind.call == call && kind.error == error) return &kind;
  }
  return nullptr;
}

// A call as a fault sees it: what it is and the names it is given.
struct NamedCall {
  FaultedCall call;
  int from_fd;
  const char* from;
  int to_fd;
  const char* to;
};

// The error that `kind` gives `made`, or 0 where it does not take it.
inline int RefusalOf(const FaultKind& kind, const NamedCall& made) {
  if (kind.call != made.call) return 0;
  struct stat status;
  switch (kind.scope) {
    case FaultScope::kEvery:
      return kind.error;
    case FaultScope::kTakenNewNameFirst:
      return fstatat(made.to_fd, made.to, &status, AT_SYMLINK_NOFOLLOW) == 0
                 ? EEXIST
                 : kind.error;
    case FaultScope::kAnothersFile:
      return fstatat(made.from_fd, made.from, &status,
                     AT_SYMLINK_NOFOLLOW) == 0 &&
                     status.st_uid != geteuid()
                 ? kind.error
                 : 0;
  }
  return 0;
}

// The prefix of every name the program makes for itself.
constexpr char kProgramsOwnPrefix[] = ".kestrin-";

// Whether the last name of `path` is in the form of the program's own.
inline bool HasProgramsOwnForm(const char* path) {
  const char* last = std::strrchr(path, '/');
  return std::strncmp(last == nullptr ? path : last + 1, kProgramsOwnPrefix,
                      sizeof kProgramsOwnPrefix - 1) == 0;
}

// Whether `name`, relative to `directory_fd`, is one of the program's own
// or lies in a directory of its own, which no one else enters.
inline bool IsTheProgramsOwn(int directory_fd, const char* name) {
  if (HasProgramsOwnForm(name)) return true;
  if (const char* slash = std::strrchr(name, '/')) {
    char directory[4096];
    std::snprintf(directory, sizeof directory, "%.*s",
                  static_cast<int>(slash - name), name);
    return HasProgramsOwnForm(directory);
  }
  if (directory_fd == AT_FDCWD) return false;
  char link[64];
  char directory[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", directory_fd);
  const ssize_t length = readlink(link, directory, sizeof directory - 1);
  if (length <= 0) return false;
  directory[length] = '\0';
  return HasProgramsOwnForm(directory);
}

#endif  // KESTRIN_TESTS_FAULT_KINDS_H_
