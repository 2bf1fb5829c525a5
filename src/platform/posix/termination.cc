// Every signal that a process can block waits while a file may be between
// two names, whatever its number and whoever sends it: a user's Ctrl-C or
// kill, a closing terminal, a limit, a timer, a broken pipe, the real-time
// range, and SIGSEGV, SIGABRT and the like sent by another process. A fault
// of the program's own is still delivered: the kernel unblocks a fault that
// it raises in its own process, and it ends the run. SIGKILL and SIGSTOP
// cannot be held; what they leave is named in the README. Unblocked, a
// pending signal takes its usual course.
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>

#include "platform/platform.h"

namespace platform {
namespace {

// The C library's sigprocmask leaves out the real-time signals that it
// keeps for itself (on glibc 32 and 33), whose default action ends the
// process: the kernel's own call is asked where there is one, with every
// bit set. The kernel drops SIGKILL and SIGSTOP from any mask itself.
#if defined(__linux__) && defined(SYS_rt_sigprocmask)
using KernelMask = std::uint64_t;  // the kernel's 64 signals

void SetMask(int how, const KernelMask* mask, KernelMask* before) {
  syscall(SYS_rt_sigprocmask, how, mask, before, sizeof(KernelMask));
}

KernelMask EverySignal() { return ~KernelMask{0}; }
#else
using KernelMask = sigset_t;

void SetMask(int how, const KernelMask* mask, KernelMask* before) {
  sigprocmask(how, mask, before);
}

KernelMask EverySignal() {
  sigset_t signals;
  sigfillset(&signals);
  return signals;
}
#endif

// Holds nest: a rename by link holds its own while the renamer already
// holds for the file's steps and lines. Only the outermost release lets a
// signal through, and it restores the mask from before the outermost hold.
int g_holds = 0;
KernelMask g_mask_before_hold;

}  // namespace

void HoldTerminationRequests() {
  if (g_holds++ > 0) return;
  const KernelMask signals = EverySignal();
  SetMask(SIG_BLOCK, &signals, &g_mask_before_hold);
}

void ReleaseTerminationRequests() {
  if (g_holds == 0 || --g_holds > 0) return;
  SetMask(SIG_SETMASK, &g_mask_before_hold, nullptr);
}

}  // namespace platform
