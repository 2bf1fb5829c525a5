// The argument, held against the command line as it was typed.
//
// This header goes first: <windows.h> defines MAX_PATH and the attribute
// names as macros, which would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

#include <cstring>

#include "platform/win32/names.h"

// The C runtime's own split of the wide command line, by the rules that
// gave the program its ANSI arguments; msvcrt.dll has it, no header
// declares it.
struct StartupInfo {
  int new_mode;  // cppcheck-suppress unusedStructMember ; the CRT reads it
};
// The CRT's own name, reserved as it is: no other spelling links.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" int __cdecl __wgetmainargs(int* argc, wchar_t*** argv,
                                      wchar_t*** environment, int expand,
                                      StartupInfo* info);

namespace platform {

// The start-up converts the wide command line to the code page with best
// fit, so that `ＤＩＲ\*` arrives as `DIR\*`: an argument is exact only
// where the wide argument converts to it without best fit.
BOOL ArgumentIsExact(const char* argument) {
  int count = 0;
  wchar_t** arguments = nullptr;
  wchar_t** environment = nullptr;
  StartupInfo info{0};
  __wgetmainargs(&count, &arguments, &environment, 0, &info);
  if (count != 2 || arguments == nullptr || arguments[1] == nullptr) return 0;
  // UTF-8, the widest ANSI code page, takes four bytes for a character.
  constexpr std::size_t kMostBytesOfACharacter = 4;
  char exact[kMostBytesOfACharacter * MAX_PATH];
  return win32::ToExactAnsi(arguments[1], exact, sizeof exact) &&
         std::strcmp(exact, argument) == 0;
}

}  // namespace platform
