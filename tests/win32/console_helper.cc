// What the end-to-end tests need of Win32 itself, under Wine:
//   console_helper short PATH       prints the short (8.3) form of PATH
//   console_helper break PROGRAM ARGUMENT
//       starts PROGRAM ARGUMENT; once a line comes on standard input, gives
//       it the console's Ctrl-Break, then prints its exit status.
//
// The console gives a process an event by starting the system's CtrlRoutine
// in a new thread of that process, with the event as its argument; the
// helper does the same. GenerateConsoleCtrlEvent, the usual way, fails under
// Wine 8 for a program started from pipes or a pseudo-terminal (errors 12
// and 6), so that the event would never come.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

int PrintShortPath(const wchar_t* path) {
  wchar_t short_path[MAX_PATH];
  const DWORD length = ::GetShortPathNameW(path, short_path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  char ansi[2 * MAX_PATH];
  if (::WideCharToMultiByte(CP_ACP, 0, short_path, -1, ansi, sizeof ansi,
                            nullptr, nullptr) == 0) {
    return 1;
  }
  std::printf("%s\n", ansi);
  return 0;
}

LPTHREAD_START_ROUTINE ConsoleControlRoutine() {
  const HMODULE kernelbase = ::GetModuleHandleW(L"kernelbase.dll");
  if (kernelbase == nullptr) return nullptr;
  return reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(::GetProcAddress(kernelbase, "CtrlRoutine")));
}

int BreakWhenTold(const wchar_t* program, const wchar_t* argument) {
  const LPTHREAD_START_ROUTINE routine = ConsoleControlRoutine();
  if (routine == nullptr) return 1;
  std::wstring command =
      std::wstring(L"\"") + program + L"\" \"" + argument + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(program, &command[0], nullptr, nullptr, TRUE, 0,
                        nullptr, nullptr, &startup, &process)) {
    return 1;
  }
  char line[16];
  if (std::fgets(line, sizeof line, stdin) != nullptr) {
    const HANDLE event_thread = ::CreateRemoteThread(
        process.hProcess, nullptr, 0, routine,
        reinterpret_cast<void*>(static_cast<UINT_PTR>(CTRL_BREAK_EVENT)), 0,
        nullptr);
    if (event_thread == nullptr) return 1;
    ::CloseHandle(event_thread);
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  std::printf("%lu\n", static_cast<unsigned long>(status));
  return 0;
}

}  // namespace

// The wide arguments without shell32.dll, which takes Wine seconds to load.
struct StartupInfo {
  int new_mode;
};
extern "C" int __cdecl __wgetmainargs(int* argc, wchar_t*** argv,
                                      wchar_t*** environment, int expand,
                                      StartupInfo* info);

int main() {
  int count = 0;
  wchar_t** arguments = nullptr;
  wchar_t** environment = nullptr;
  StartupInfo info{0};
  __wgetmainargs(&count, &arguments, &environment, 0, &info);
  if (arguments == nullptr) return 2;
  if (count == 3 && std::wcscmp(arguments[1], L"short") == 0) {
    return PrintShortPath(arguments[2]);
  }
  if (count == 4 && std::wcscmp(arguments[1], L"break") == 0) {
    return BreakWhenTold(arguments[2], arguments[3]);
  }
  return 2;
}
