/*
 * Defines functions under the C library's own names, each consulting one shared record of faults
 * before it forwards to the next definition that dlsym finds. A rename with flags or a link is
 * checked against the standing refusals first, then against its list of counted faults, and only
 * then made. Other helpers play a second process that puts files in the way in the middle of an
 * operation. Tests set the record through Faults() and reset it with ClearFaults(); what they set
 * is used up or stays in force across calls until then.
 */
#include "posix/injected_faults.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fault_kinds.h"

namespace {

InjectedFaults g_faults;

// RTLD_NEXT skips the definitions here, so a wrapper gets the real function and not itself.
// Callers keep the result in a static local, so each name is looked up once.
template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void CreateMeanwhile(int directory_fd, const char* name) {
  if (g_faults.created_meanwhile.empty() ||
      g_faults.created_meanwhile != name) {
    return;
  }
  // Cleared before the file is made, so a failed open uses up the request too.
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
  // Entries with count 0 are used up and skipped; -1 is never counted down, so entries after it
  // are not reached. With {0, false, 2} then {EIO, false, 1}, two calls pass, the third fails with
  // EIO and the fourth passes.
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
  // Set after `make`, whose own calls may change errno.
  errno = error;
  return -1;
}

// Renames without touching the counts or faults of the renameat below, so the helpers' own renames
// stay out of what a test measures.
int RealRenameat(int from_fd, const char* from, int to_fd, const char* to) {
  static const auto next =
      Next<int (*)(int, const char*, int, const char*)>("renameat");
  return next(from_fd, from, to_fd, to);
}

// The kind by its name; a test that names none of the table's is wrong.
const FaultKind& KindNamed(const char* name) {
  const FaultKind* kind = FaultKindNamed(name);
  if (kind == nullptr) {
    std::fprintf(stderr, "no fault kind %s in fault_kinds.h\n", name);
    std::abort();
  }
  return *kind;
}

// The error that the first standing refusal to take `made` gives it, or 0.
int StandingRefusal(const NamedCall& made) {
  std::vector<const FaultKind*> standing;
  for (const std::string& name : g_faults.kinds) {
    standing.push_back(&KindNamed(name.c_str()));
  }
  if (g_faults.renameat2_refuses_flag) {
    // An error that no kind in the table gives ends the run, rather than letting the call pass
    // unrefused.
    standing.push_back(
        FaultKindOf(FaultedCall::kRenameWithFlag, g_faults.flag_refusal));
    if (standing.back() == nullptr) {
      std::fprintf(stderr, "no kind refuses the flag with %d\n",
                   g_faults.flag_refusal);
      std::abort();
    }
  }
  if (g_faults.linkat_refused) standing.push_back(&KindNamed("links-refused"));
  for (const FaultKind* kind : standing) {
    if (const int error = RefusalOf(*kind, made)) return error;
  }
  return 0;
}

// Writes the new file beside the name and renames it over, so the name is never missing in between
// and ends up on a different file than the one just linked.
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

// Assigns in place: references from Faults() stay valid, while the counts and the recorded
// directory status go back to their defaults as well.
void ClearFaults() { g_faults = InjectedFaults{}; }

extern "C" {

dirent* readdir(DIR* directory) {
  static const auto next = Next<dirent* (*)(DIR*)>("readdir");
  // The counter stays at 0, so reads go on failing until it is reset. With 2, two reads pass and
  // the third gives EIO.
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
  // Without flags the call skips the standing refusals, but still takes its turn in the counted
  // list.
  const int refusal =
      flags == 0 ? 0
                 : StandingRefusal(
                       {FaultedCall::kRenameWithFlag, from_fd, from, to_fd, to});
  if (refusal != 0) {
    errno = refusal;
    return -1;
  }
  return WithFault(g_faults.renameat2,
                   [&] { return next(from_fd, from, to_fd, to, flags); });
}

int renameat(int from_fd, const char* from, int to_fd, const char* to) {
  ++g_faults.counts.renameat;
  if (IsTheProgramsOwn(to_fd, to)) {
    ++g_faults.counts.renameat_onto_temporary_names;
    struct stat status;
    // Without a slash in `to`, to_fd is itself the directory that receives the name. Its status is
    // noted before the rename, so also when that then fails.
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
  // A standing refusal returns before the file is created and before the counted list is read, so
  // both are kept for a later call.
  if (const int refusal =
          StandingRefusal({FaultedCall::kLink, from_fd, from, to_fd, to})) {
    errno = refusal;
    return -1;
  }
  CreateMeanwhile(to_fd, to);
  return WithFault(g_faults.linkat, [&] {
    const int result = next(from_fd, from, to_fd, to, flags);
    // Runs inside the made call, so a link whose reply is lost is replaced too.
    if (result == 0) ReplaceAfterLink(to_fd, to);
    return result;
  });
}

int unlinkat(int directory_fd, const char* name, int flags) {
  static const auto next = Next<int (*)(int, const char*, int)>("unlinkat");
  ++g_faults.counts.unlinkat;
  if (g_faults.signal_before_unlinkat != 0) {
    const int signal_number = g_faults.signal_before_unlinkat;
    // Cleared before the signal is sent, so a handler that itself calls unlinkat does not raise it
    // again.
    g_faults.signal_before_unlinkat = 0;  // once
    kill(getpid(), signal_number);
  }
  return WithFault(g_faults.unlinkat,
                   [&] { return next(directory_fd, name, flags); });
}

int mkdirat(int directory_fd, const char* name, mode_t mode) {
  static const auto next = Next<int (*)(int, const char*, mode_t)>("mkdirat");
  // Once the file exists, the real mkdirat fails with EEXIST.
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
    // The caller still learns that the name was free, though it is now taken; creating the file
    // may have changed errno.
    errno = ENOENT;
  }
  return result;
}

}  // extern "C"
