// Every signal whose default action ends the process and that it can hold
// waits while a file may be between two names: a user's Ctrl-C or kill, a
// closing terminal, a CPU or file-size limit, a timer, a broken pipe, a
// signal of the real-time range. Unblocked, a pending one takes its usual
// course. A fault of the program itself (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGTRAP, SIGSYS, SIGABRT) is no request and is not held, and SIGKILL
// cannot be: what they leave is named in the README.
#include <csignal>
#include <initializer_list>

#include "platform/platform.h"

namespace platform {
namespace {

// Holds nest: a rename by link holds its own while the renamer may already
// hold for a case change's two renames. Only the outermost release lets a
// signal through, and it restores the mask from before the outermost hold.
int g_holds = 0;
sigset_t g_mask_before_hold;

sigset_t SignalsThatEndTheProcess() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal_number : {
           SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
           SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE,
#if defined(SIGIO)
           SIGIO,
#endif
#if defined(SIGPOLL)
           SIGPOLL,
#endif
#if defined(SIGPWR)
           SIGPWR,
#endif
#if defined(SIGSTKFLT)
           SIGSTKFLT,
#endif
       }) {
    sigaddset(&signals, signal_number);
  }
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  // The C library keeps the lowest few for itself and leaves them out of
  // any mask; SIGRTMIN is the first that a program may be sent.
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX;
       ++signal_number) {
    sigaddset(&signals, signal_number);
  }
#endif
  return signals;
}

}  // namespace

void HoldTerminationRequests() {
  if (g_holds++ > 0) return;
  const sigset_t signals = SignalsThatEndTheProcess();
  sigprocmask(SIG_BLOCK, &signals, &g_mask_before_hold);
}

void ReleaseTerminationRequests() {
  if (g_holds == 0 || --g_holds > 0) return;
  sigprocmask(SIG_SETMASK, &g_mask_before_hold, nullptr);
}

}  // namespace platform
