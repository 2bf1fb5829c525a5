// The termination signals that a user or a closing terminal sends wait while
// a file may be between two names; unblocked, a pending one takes its usual
// course. SIGKILL cannot be held: what it leaves is named in the README.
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

sigset_t TerminationSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    sigaddset(&signals, signal_number);
  }
  return signals;
}

}  // namespace

void HoldTerminationRequests() {
  if (g_holds++ > 0) return;
  const sigset_t signals = TerminationSignals();
  sigprocmask(SIG_BLOCK, &signals, &g_mask_before_hold);
}

void ReleaseTerminationRequests() {
  if (g_holds == 0 || --g_holds > 0) return;
  sigprocmask(SIG_SETMASK, &g_mask_before_hold, nullptr);
}

}  // namespace platform
