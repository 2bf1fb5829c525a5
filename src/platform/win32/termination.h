// What a console control event does while a file is between two names;
// declared here so that a test can give the handler an event of its own.
//
// This header goes after <windows.h>.
#ifndef KESTRIN_PLATFORM_WIN32_TERMINATION_H_
#define KESTRIN_PLATFORM_WIN32_TERMINATION_H_

namespace platform::win32 {

// Ctrl-C, Ctrl-Break and the console's close: waits while a file is between
// two names, then ends the process with the status that Windows' own
// handler gives, STATUS_CONTROL_C_EXIT. Wine's handler ends it with 0,
// which would tell of a run that went to its end. The run takes no next
// step: what the wait takes is never given back.
::BOOL WINAPI EndOnceNoFileIsBetweenNames(::DWORD event);

}  // namespace platform::win32

#endif  // KESTRIN_PLATFORM_WIN32_TERMINATION_H_
