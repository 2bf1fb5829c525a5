// Preloaded into kestrin for the end-to-end fault table, never into what
// users run. Counts the calls that make or remove a name (renameat2,
// renameat, rename, linkat, unlinkat) and, at the n-th of them, gives a
// fault that a real file system gives now and then:
//   KESTRIN_FAULT_AT=n            the call, counted from 1
//   KESTRIN_FAULT=EIO | ENOSPC    it fails with that error, not made
//   KESTRIN_FAULT=lost            it is made, then reported as EIO
//   KESTRIN_FAULT=kill            SIGKILL ends the process before it
//   KESTRIN_FAULT_REFUSE_FLAG=1   renameat2 refuses flags as NFS and FUSE do
//   KESTRIN_FAULT_COUNT_FILE=path the number of calls, written at exit
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum class Fault { kNone, kError, kLost, kKill };

struct Plan {
  long at = 0;
  Fault fault = Fault::kNone;
  int error = 0;
  bool refuse_flag = false;
  const char* count_file = nullptr;
};

Plan g_plan;
long g_calls = 0;

Plan ReadPlan() {
  Plan plan;
  const char* at = std::getenv("KESTRIN_FAULT_AT");
  const char* fault = std::getenv("KESTRIN_FAULT");
  if (at != nullptr && fault != nullptr) {
    plan.at = std::strtol(at, nullptr, 10);
    if (std::strcmp(fault, "EIO") == 0) {
      plan.fault = Fault::kError;
      plan.error = EIO;
    } else if (std::strcmp(fault, "ENOSPC") == 0) {
      plan.fault = Fault::kError;
      plan.error = ENOSPC;
    } else if (std::strcmp(fault, "lost") == 0) {
      plan.fault = Fault::kLost;
    } else if (std::strcmp(fault, "kill") == 0) {
      plan.fault = Fault::kKill;
    }
  }
  plan.refuse_flag = std::getenv("KESTRIN_FAULT_REFUSE_FLAG") != nullptr;
  plan.count_file = std::getenv("KESTRIN_FAULT_COUNT_FILE");
  return plan;
}

__attribute__((constructor)) void Start() { g_plan = ReadPlan(); }

__attribute__((destructor)) void WriteCount() {
  if (g_plan.count_file == nullptr) return;
  FILE* out = std::fopen(g_plan.count_file, "w");
  if (out == nullptr) return;
  std::fprintf(out, "%ld\n", g_calls);
  std::fclose(out);
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The call as the plan gives it: `make` makes it.
template <typename Make>
int Counted(Make make) {
  if (++g_calls != g_plan.at) return make();
  switch (g_plan.fault) {
    case Fault::kError:
      errno = g_plan.error;
      return -1;
    case Fault::kLost: {
      const int result = make();
      if (result != 0) return result;
      errno = EIO;
      return -1;
    }
    case Fault::kKill:
      kill(getpid(), SIGKILL);
      break;
    case Fault::kNone:
      break;
  }
  return make();
}

}  // namespace

extern "C" {

int renameat2(int from_fd, const char* from, int to_fd, const char* to,
              unsigned int flags) {
  static const auto next =
      Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return Counted([&] {
    if (!g_plan.refuse_flag || flags == 0) {
      return next(from_fd, from, to_fd, to, flags);
    }
    // As Linux does: a taken new name is EEXIST before the file system is
    // asked, and the file system refuses the flag.
    struct stat status;
    errno =
        fstatat(to_fd, to, &status, AT_SYMLINK_NOFOLLOW) == 0 ? EEXIST : EINVAL;
    return -1;
  });
}

int renameat(int from_fd, const char* from, int to_fd, const char* to) {
  static const auto next =
      Next<int (*)(int, const char*, int, const char*)>("renameat");
  return Counted([&] { return next(from_fd, from, to_fd, to); });
}

int rename(const char* from, const char* to) {
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  return Counted([&] { return next(from, to); });
}

int linkat(int from_fd, const char* from, int to_fd, const char* to,
           int flags) {
  static const auto next =
      Next<int (*)(int, const char*, int, const char*, int)>("linkat");
  return Counted([&] { return next(from_fd, from, to_fd, to, flags); });
}

int unlinkat(int directory_fd, const char* name, int flags) {
  static const auto next = Next<int (*)(int, const char*, int)>("unlinkat");
  return Counted([&] { return next(directory_fd, name, flags); });
}

}  // extern "C"
