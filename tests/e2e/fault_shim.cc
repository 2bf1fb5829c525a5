// Preloaded into kestrin for the end-to-end fault table, never into what
// users run. Counts the calls that make or remove a name (renameat2,
// renameat, rename, linkat, unlinkat) and, at the n-th of them, gives a
// fault that a real file system gives now and then:
//   KESTRIN_FAULT_AT=n            the call, counted from 1
//   KESTRIN_FAULT=EIO | ENOSPC | EEXIST | EPERM | ...
//                                 it fails with that error, not made (the
//                                 errors of tests/fault_kinds.h)
//   KESTRIN_FAULT=lost-EEXIST ... it is made, then reported as that error
//   KESTRIN_FAULT=lost            the same as lost-EIO
//   KESTRIN_FAULT=kill            SIGKILL ends the process before it
//   KESTRIN_FAULT=SIGINT | SIGUSR1 | SIGRTMIN+1 | SIGRTMIN-2 | SIGSEGV ...
//                                 that signal comes right before it, which
//                                 is then made (any signal whose default
//                                 ends the process; SIGRTMIN-2 and -1 are
//                                 the two that glibc keeps for itself)
//   KESTRIN_FAULT_TIMES=k         k calls in a row from the n-th get it
//                                 (1 where unset)
//   KESTRIN_FAULT_KINDS=kind,...  standing refusals of tests/fault_kinds.h:
//                                 every call that each takes gets it
//                                 (flag-refused, links-refused, ...)
//   KESTRIN_FAULT_REFUSE_FLAG=1   renameat2 refuses flags as NFS and FUSE do
//                                 (the kind flag-refused)
//   KESTRIN_FAULT_REFUSE_FLAG=EPERM
//                                 renameat2 with a flag fails with EPERM,
//                                 whatever it is asked, as a container's
//                                 seccomp profile answers a call it does
//                                 not know (flag-call-refused); or the name
//                                 of another kind that takes the flag
//   KESTRIN_FAULT=lowercase       right before it, another run of the
//                                 program lowercases the file that it
//                                 renames (its first name), where that is
//                                 ASCII and the lowered name free: it
//                                 moves the file to a temporary name of
//                                 its own, and on to the lowered name
//                                 right before the next call (or at exit)
//   KESTRIN_FAULT_THEN=EIO | ...  every call after the fault's own fails
//                                 with that error, not made: a step
//                                 refused while a signal waits
//   KESTRIN_FAULT=mkdir           a directory is made at KESTRIN_FAULT_PATH
//                                 right before it, as another process
//                                 would make it, and the call is made
//   KESTRIN_FAULT_CALLS=openat | readdir
//                                 those calls are counted and given the
//                                 fault instead (openat, readdir: an error
//                                 alone)
//   KESTRIN_FAULT_PROTECTED_LINKS=1
//                                 linkat fails with EPERM for a file that
//                                 is not the user's, as Linux's
//                                 fs.protected_hardlinks answers a user
//                                 who neither owns nor can write it (root
//                                 is spared it; the tests run as root):
//                                 the kind protected-links
//   KESTRIN_FAULT_RACE=path       right before each plain renameat or
//                                 rename, another process makes a file at
//                                 the new name (not at the program's
//                                 temporary names, nor in the directory of
//                                 its own, which no other user enters), and
//                                 right before the removal of a name in the
//                                 form of the link chain's aside name
//                                 (`.kestrin-PID.0`) it moves a file of its
//                                 own onto that name; each name it makes is
//                                 written to `path`, ended by a zero byte
//   KESTRIN_FAULT_COUNT_FILE=path the number of calls, written at exit
//   KESTRIN_INTRUDE_AFTER_LINK=k  right after the k-th link is made, another
//                                 process moves a file of its own, which
//                                 holds "intruder", onto the old name
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fault_kinds.h"

namespace {

enum class Fault {
  kNone,
  kError,
  kLost,
  kKill,
  kSignal,
  kMakeDirectory,
  kLowercase
};

// Which calls are counted: those that make or remove a name, or one other.
enum class Counted { kNames, kOpenat, kReaddir };

struct Plan {
  long at = 0;
  long times = 1;
  Fault fault = Fault::kNone;
  int error = 0;  // or the signal
  // The standing refusals, each of every call it takes.
  const FaultKind* standing[sizeof kFaultKinds / sizeof kFaultKinds[0]] = {};
  std::size_t standing_count = 0;
  const char* count_file = nullptr;
  long intrude_after_link = 0;
  const char* path = nullptr;  // of the directory that kMakeDirectory makes
  const char* race_log = nullptr;
  Counted counted = Counted::kNames;
  int then_error = 0;  // every call after the fault's own fails so
};

Plan g_plan;
long g_calls = 0;
long g_links = 0;

struct Named {
  const char* name;
  int value;
};

// The error of a counted call's kind of that name, or 0.
int ErrorNamed(const char* name) {
  const FaultKind* kind = FaultKindNamed(name);
  return kind != nullptr && kind->call == FaultedCall::kCountedCall
             ? kind->error
             : 0;
}

constexpr Named kSignals[] = {
    {"SIGINT", SIGINT},       {"SIGTERM", SIGTERM},     {"SIGHUP", SIGHUP},
    {"SIGQUIT", SIGQUIT},     {"SIGUSR1", SIGUSR1},     {"SIGUSR2", SIGUSR2},
    {"SIGALRM", SIGALRM},     {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF},
    {"SIGXCPU", SIGXCPU},     {"SIGXFSZ", SIGXFSZ},     {"SIGPIPE", SIGPIPE},
    {"SIGIO", SIGIO},         {"SIGPWR", SIGPWR},       {"SIGSTKFLT", SIGSTKFLT},
    // A fault's signal, sent by another process: no fault of the program's.
    {"SIGSEGV", SIGSEGV},     {"SIGBUS", SIGBUS},       {"SIGFPE", SIGFPE},
    {"SIGILL", SIGILL},       {"SIGABRT", SIGABRT},     {"SIGTRAP", SIGTRAP},
    {"SIGSYS", SIGSYS},
};

// The value that `table` gives `name`, or 0.
template <std::size_t N>
int ValueOf(const Named (&table)[N], const char* name) {
  for (const Named& named : table) {
    if (std::strcmp(named.name, name) == 0) return named.value;
  }
  return 0;
}

// A signal by its name, or SIGRTMIN+n, SIGRTMAX-n; 0 for none.
int SignalNamed(const char* name) {
  constexpr char kLowest[] = "SIGRTMIN";
  constexpr char kHighest[] = "SIGRTMAX";
  const std::size_t length = sizeof kLowest - 1;
  if (std::strncmp(name, kLowest, length) == 0) {
    return SIGRTMIN + static_cast<int>(std::strtol(name + length, nullptr, 10));
  }
  if (std::strncmp(name, kHighest, length) == 0) {
    return SIGRTMAX + static_cast<int>(std::strtol(name + length, nullptr, 10));
  }
  return ValueOf(kSignals, name);
}

void ReadFault(const char* fault, Plan& plan) {
  constexpr char kLost[] = "lost";
  if (std::strcmp(fault, "kill") == 0) {
    plan.fault = Fault::kKill;
  } else if (std::strcmp(fault, "mkdir") == 0) {
    plan.fault = Fault::kMakeDirectory;
  } else if (std::strcmp(fault, "lowercase") == 0) {
    plan.fault = Fault::kLowercase;
  } else if (std::strncmp(fault, kLost, sizeof kLost - 1) == 0) {
    const char* error = fault + sizeof kLost - 1;
    plan.fault = Fault::kLost;
    plan.error = *error == '\0' ? EIO : ErrorNamed(error + 1);
  } else if ((plan.error = SignalNamed(fault)) != 0) {
    plan.fault = Fault::kSignal;
  } else if ((plan.error = ErrorNamed(fault)) != 0) {
    plan.fault = Fault::kError;
  }
  if (plan.error == 0 && plan.fault != Fault::kKill &&
      plan.fault != Fault::kMakeDirectory &&
      plan.fault != Fault::kLowercase) {
    plan.fault = Fault::kNone;
  }
}

void Stand(const FaultKind* kind, Plan& plan) {
  if (kind != nullptr && kind->call != FaultedCall::kCountedCall &&
      plan.standing_count < sizeof plan.standing / sizeof plan.standing[0]) {
    plan.standing[plan.standing_count++] = kind;
  }
}

// Each kind of the list that `names` gives, a comma between two.
void StandEach(const char* names, Plan& plan) {
  char name[64];
  while (*names != '\0') {
    const std::size_t length = std::strcspn(names, ",");
    if (length < sizeof name) {
      std::memcpy(name, names, length);
      name[length] = '\0';
      Stand(FaultKindNamed(name), plan);
    }
    names += length;
    if (*names == ',') ++names;
  }
}

// KESTRIN_FAULT_REFUSE_FLAG's kind: EPERM for flag-call-refused, the name
// of a kind that takes the flag for that kind, anything else for
// flag-refused.
const FaultKind* FlagRefusalNamed(const char* value) {
  if (std::strcmp(value, "EPERM") == 0) {
    return FaultKindNamed("flag-call-refused");
  }
  const FaultKind* named = FaultKindNamed(value);
  return named != nullptr && named->call == FaultedCall::kRenameWithFlag
             ? named
             : FaultKindNamed("flag-refused");
}

Plan ReadPlan() {
  Plan plan;
  const char* at = std::getenv("KESTRIN_FAULT_AT");
  const char* fault = std::getenv("KESTRIN_FAULT");
  if (at != nullptr && fault != nullptr) {
    plan.at = std::strtol(at, nullptr, 10);
    ReadFault(fault, plan);
  }
  if (const char* times = std::getenv("KESTRIN_FAULT_TIMES")) {
    plan.times = std::strtol(times, nullptr, 10);
  }
  if (const char* refuse = std::getenv("KESTRIN_FAULT_REFUSE_FLAG")) {
    Stand(FlagRefusalNamed(refuse), plan);
  }
  if (std::getenv("KESTRIN_FAULT_PROTECTED_LINKS") != nullptr) {
    Stand(FaultKindNamed("protected-links"), plan);
  }
  if (const char* kinds = std::getenv("KESTRIN_FAULT_KINDS")) {
    StandEach(kinds, plan);
  }
  plan.count_file = std::getenv("KESTRIN_FAULT_COUNT_FILE");
  if (const char* link = std::getenv("KESTRIN_INTRUDE_AFTER_LINK")) {
    plan.intrude_after_link = std::strtol(link, nullptr, 10);
  }
  plan.path = std::getenv("KESTRIN_FAULT_PATH");
  plan.race_log = std::getenv("KESTRIN_FAULT_RACE");
  if (const char* then = std::getenv("KESTRIN_FAULT_THEN")) {
    plan.then_error = ErrorNamed(then);
  }
  if (plan.fault == Fault::kMakeDirectory && plan.path == nullptr) {
    plan.fault = Fault::kNone;
  }
  if (const char* calls = std::getenv("KESTRIN_FAULT_CALLS")) {
    if (std::strcmp(calls, "openat") == 0) plan.counted = Counted::kOpenat;
    if (std::strcmp(calls, "readdir") == 0) plan.counted = Counted::kReaddir;
  }
  return plan;
}

// The error that the first standing refusal to take `made` gives it, or 0.
int StandingRefusal(const NamedCall& made) {
  for (std::size_t i = 0; i < g_plan.standing_count; ++i) {
    if (const int error = RefusalOf(*g_plan.standing[i], made)) return error;
  }
  return 0;
}

void FinishLowercasing();

__attribute__((constructor)) void Start() { g_plan = ReadPlan(); }

__attribute__((destructor)) void WriteCount() {
  FinishLowercasing();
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

// The call as the plan gives it: `make` makes it. Calls of a kind that
// the plan does not count are made as they are.
// The first name of the call being made, where it has one: what a racer
// that lowercases a file acts on.
int g_from_fd = AT_FDCWD;
const char* g_from = nullptr;

void LowercaseBeforehand();

template <typename Make>
int Count(Counted kind, Make make) {
  if (kind != g_plan.counted) return make();
  ++g_calls;
  FinishLowercasing();
  if (g_plan.then_error != 0 && g_plan.at > 0 &&
      g_calls >= g_plan.at + g_plan.times) {
    errno = g_plan.then_error;
    return -1;
  }
  if (g_calls < g_plan.at || g_calls >= g_plan.at + g_plan.times) {
    return make();
  }
  switch (g_plan.fault) {
    case Fault::kError:
      errno = g_plan.error;
      return -1;
    case Fault::kLost: {
      const int result = make();
      if (result != 0) return result;
      errno = g_plan.error;
      return -1;
    }
    case Fault::kKill:
      kill(getpid(), SIGKILL);
      break;
    case Fault::kSignal:
      kill(getpid(), g_plan.error);
      break;
    case Fault::kMakeDirectory:
      mkdir(g_plan.path, 0755);
      break;
    case Fault::kLowercase:
      LowercaseBeforehand();
      break;
    case Fault::kNone:
      break;
  }
  return make();
}

int RealRenameat(int from_fd, const char* from, int to_fd, const char* to) {
  static const auto next =
      Next<int (*)(int, const char*, int, const char*)>("renameat");
  return next(from_fd, from, to_fd, to);
}

// Whether the directory holds an entry of exactly `path`'s last name, as
// its listing spells it: a file system that ignores case finds the file
// itself by the lowered name, and FUSE makes its inode numbers up.
bool EntryOfExactly(int directory_fd, const char* path) {
  const char* base = std::strrchr(path, '/');
  const std::string directory =
      base == nullptr ? std::string(".") : std::string(path, base + 1);
  base = base == nullptr ? path : base + 1;
  const int fd = openat(directory_fd, directory.c_str(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* listing = fd >= 0 ? fdopendir(fd) : nullptr;
  if (listing == nullptr) {
    if (fd >= 0) close(fd);
    return true;  // unknown: taken
  }
  static const auto next_readdir = Next<struct dirent* (*)(DIR*)>("readdir");
  bool found = false;
  while (const struct dirent* entry = next_readdir(listing)) {
    found = found || std::strcmp(entry->d_name, base) == 0;
  }
  closedir(listing);
  return found;
}

// Another run lowercases the file that the call is about to rename: to
// its temporary name for it first, then, right before the next call, on
// to the lowered name.
int g_lowering_fd = AT_FDCWD;
char g_lowering_from[4096];  // empty when no file waits
char g_lowering_to[4096];

void LowercaseBeforehand() {
  if (g_from == nullptr || g_lowering_from[0] != '\0') return;
  const char* base = std::strrchr(g_from, '/');
  base = base == nullptr ? g_from : base + 1;
  const std::size_t directory = static_cast<std::size_t>(base - g_from);
  char lowered[4096];
  if (std::strlen(g_from) >= sizeof lowered - 32) return;
  bool changed = false;
  for (std::size_t i = 0;; ++i) {
    const unsigned char c = static_cast<unsigned char>(g_from[i]);
    if (c >= 0x80) return;  // only an ASCII name, lowered as the program would
    lowered[i] = i >= directory && c >= 'A' && c <= 'Z'
                     ? static_cast<char>(c + 32)
                     : static_cast<char>(c);
    changed = changed || lowered[i] != g_from[i];
    if (c == '\0') break;
  }
  struct stat from_status;
  if (!changed ||
      fstatat(g_from_fd, g_from, &from_status, AT_SYMLINK_NOFOLLOW) != 0 ||
      EntryOfExactly(g_from_fd, lowered)) {
    return;
  }
  char own[4096];
  std::memcpy(own, g_from, directory);
  std::snprintf(own + directory, sizeof own - directory, ".kestrin-99999-%s",
                lowered + directory);
  if (RealRenameat(g_from_fd, g_from, g_from_fd, own) == 0) {
    // Its own descriptor: the program may close its own before the end.
    g_lowering_fd = g_from_fd == AT_FDCWD
                        ? AT_FDCWD
                        : fcntl(g_from_fd, F_DUPFD_CLOEXEC, 0);
    std::strcpy(g_lowering_from, own);
    std::strcpy(g_lowering_to, lowered);
  }
}

void FinishLowercasing() {
  if (g_lowering_from[0] == '\0') return;
  if (!EntryOfExactly(g_lowering_fd, g_lowering_to)) {
    RealRenameat(g_lowering_fd, g_lowering_from, g_lowering_fd,
                 g_lowering_to);
  }
  if (g_lowering_fd >= 0) close(g_lowering_fd);
  g_lowering_from[0] = '\0';
}

// As another process would: a file made under a name of its own, then
// renamed onto `name`, whatever bears it.
void IntrudeAfterLink(int directory_fd, const char* name) {
  if (++g_links != g_plan.intrude_after_link) return;
  char own[4096];
  if (std::snprintf(own, sizeof own, "%s.intruder", name) >=
      static_cast<int>(sizeof own)) {
    return;
  }
  const int fd = openat(directory_fd, own,
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return;
  constexpr char kContents[] = "intruder";
  const bool written = write(fd, kContents, sizeof kContents - 1) ==
                       static_cast<ssize_t>(sizeof kContents - 1);
  close(fd);
  if (written) RealRenameat(directory_fd, own, directory_fd, name);
}

}  // namespace

extern "C" {

int renameat2(int from_fd, const char* from, int to_fd, const char* to,
              unsigned int flags) {
  static const auto next =
      Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  g_from_fd = from_fd, g_from = from;
  return Count(Counted::kNames, [&] {
    const int refusal =
        flags == 0 ? 0
                   : StandingRefusal({FaultedCall::kRenameWithFlag, from_fd,
                                      from, to_fd, to});
    if (refusal == 0) return next(from_fd, from, to_fd, to, flags);
    errno = refusal;
    return -1;
  });
}

// `.kestrin-PID.0`, where the link chain once moved an old name aside.
bool IsAsideForm(const char* name) {
  const char* base = std::strrchr(name, '/');
  base = base == nullptr ? name : base + 1;
  if (!HasProgramsOwnForm(base)) return false;
  const char* digits = base + sizeof kProgramsOwnPrefix - 1;
  const char* end = digits;
  while (*end >= '0' && *end <= '9') ++end;
  return end != digits && std::strcmp(end, ".0") == 0;
}

void LogRacer(const char* name) {
  FILE* log = std::fopen(g_plan.race_log, "ab");
  if (log == nullptr) return;
  std::fwrite(name, 1, std::strlen(name) + 1, log);
  std::fclose(log);
}

// Another process's file, made at `name` with the next openat, which
// counts nothing: false where it could not be made.
bool MakeRacersFile(int directory_fd, const char* name) {
  static const auto next_openat =
      Next<int (*)(int, const char*, int, ...)>("openat");
  const int fd = next_openat(directory_fd, name,
                             O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  static const char kContents[] = "made by another process";
  const bool written =
      write(fd, kContents, sizeof kContents - 1) ==
      static_cast<ssize_t>(sizeof kContents - 1);
  close(fd);
  return written;
}

// Right before the removal of `name`, in the aside form, another process
// moves a file of its own onto it.
void RaceOntoAside(int directory_fd, const char* name) {
  if (g_plan.race_log == nullptr || !IsAsideForm(name) ||
      IsTheProgramsOwn(directory_fd, name + std::strlen(name))) {
    return;
  }
  char own[4096];
  if (std::snprintf(own, sizeof own, "%s.racer", name) <
          static_cast<int>(sizeof own) &&
      MakeRacersFile(directory_fd, own) &&
      RealRenameat(directory_fd, own, directory_fd, name) == 0) {
    LogRacer(name);
  }
}

// Another process's file at `to`, made right before a rename that can
// replace it, and logged; made with the next openat, which counts nothing.
// The program's own private names (`.kestrin-...`, and those in its own
// directory) are a window of their own, stated in docs/rules.md: the racer
// makes files at the names that a user's file could bear.
void RaceTo(int to_fd, const char* to) {
  if (g_plan.race_log == nullptr ||
      (IsTheProgramsOwn(to_fd, to) && !IsAsideForm(to))) {
    return;
  }
  if (MakeRacersFile(to_fd, to)) LogRacer(to);
}

int renameat(int from_fd, const char* from, int to_fd, const char* to) {
  static const auto next =
      Next<int (*)(int, const char*, int, const char*)>("renameat");
  RaceTo(to_fd, to);
  g_from_fd = from_fd, g_from = from;
  return Count(Counted::kNames, [&] { return next(from_fd, from, to_fd, to); });
}

int rename(const char* from, const char* to) {
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  RaceTo(AT_FDCWD, to);
  g_from_fd = AT_FDCWD, g_from = from;
  return Count(Counted::kNames, [&] { return next(from, to); });
}

int linkat(int from_fd, const char* from, int to_fd, const char* to,
           int flags) {
  static const auto next =
      Next<int (*)(int, const char*, int, const char*, int)>("linkat");
  g_from_fd = from_fd, g_from = from;
  return Count(Counted::kNames, [&] {
    if (const int refusal = StandingRefusal(
            {FaultedCall::kLink, from_fd, from, to_fd, to})) {
      errno = refusal;
      return -1;
    }
    const int result = next(from_fd, from, to_fd, to, flags);
    if (result == 0) IntrudeAfterLink(from_fd, from);
    return result;
  });
}

int unlinkat(int directory_fd, const char* name, int flags) {
  static const auto next = Next<int (*)(int, const char*, int)>("unlinkat");
  if (flags == 0) RaceOntoAside(directory_fd, name);
  g_from = nullptr;
  return Count(Counted::kNames, [&] { return next(directory_fd, name, flags); });
}

int openat(int directory_fd, const char* path, int flags, ...) {
  static const auto next =
      Next<int (*)(int, const char*, int, ...)>("openat");
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  return Count(Counted::kOpenat,
               [&] { return next(directory_fd, path, flags, mode); });
}

// A read that fails gives no entry; one "made" gives it, as no error would.
struct dirent* readdir(DIR* entries) {
  static const auto next = Next<struct dirent* (*)(DIR*)>("readdir");
  struct dirent* entry = nullptr;
  const int failed = Count(Counted::kReaddir, [&] {
    entry = next(entries);
    return 0;
  });
  return failed != 0 ? nullptr : entry;
}

}  // extern "C"
