// What a console control event does while a file is between two names;
// declared here so that a test can give the handler an event of its own.
//
// This header goes after <windows.h>.
#ifndef KESTRIN_PLATFORM_WIN32_TERMINATION_H_
#define KESTRIN_PLATFORM_WIN32_TERMINATION_H_

namespace platform {
namespace win32 {

// Ctrl-C, Ctrl-Break and the console's close: waits while a file is between
// two names, then passes the event on to the default handler, which ends the
// process. The run takes no next step: the wait is never given back.
::BOOL WINAPI WaitForFileBetweenNames(::DWORD event);

}  // namespace win32
}  // namespace platform

#endif  // KESTRIN_PLATFORM_WIN32_TERMINATION_H_
