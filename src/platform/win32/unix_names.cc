// This header goes first: <windows.h> defines MAX_PATH as a macro, which
// would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/win32/names.h"
#include "platform/win32/unix_names.h"

namespace platform::win32 {
namespace {

// Wine's own export of KERNEL32, absent on Windows: the Unix path of a
// Windows one, in memory of the process heap.
using UnixFileName = char*(__cdecl*)(const wchar_t*);

// Looked up once; the program has one thread, so no guard is needed (a
// guarded local static would link in the runtime's locks).
struct Lookup {
  bool done = false;
  UnixFileName function = nullptr;
};
Lookup g_lookup;

UnixFileName WineUnixFileName() {
  if (g_lookup.done) return g_lookup.function;
  g_lookup.done = true;
  const ::HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
  if (kernel32 == nullptr) return nullptr;
  // A function's address is what GetProcAddress gives, typed as any other.
  g_lookup.function = reinterpret_cast<UnixFileName>(  // NOLINT
      reinterpret_cast<void*>(
          ::GetProcAddress(kernel32, "wine_get_unix_file_name")));
  return g_lookup.function;
}

}  // namespace

// Measured with Wine 8: under LANG=C `Bé.TXT` (42 C3 A9 ...) is listed as
// `BC).TXT`, and a lookup of that path finds the Unix name 42 C3 A9 ...,
// which is not the name that the program holds. Under a UTF-8 locale an
// exact name comes back as its UTF-8 bytes. A Unix name in any other
// character set is taken as inexact too: nothing is renamed that the
// program cannot tell it names.
bool ReachesItsNameExactly(const wchar_t* path) {
  UnixFileName unix_file_name = WineUnixFileName();
  if (unix_file_name == nullptr) return true;
  char* unix_path = unix_file_name(path);
  if (unix_path == nullptr) return false;
  const char* slash = std::strrchr(unix_path, '/');
  const wchar_t* separator = std::wcsrchr(path, L'\\');
  const wchar_t* name = separator != nullptr ? separator + 1 : path;
  char utf8[4 * kWidePathSize];
  const int length = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS,
                                           name, -1, utf8, sizeof utf8,
                                           nullptr, nullptr);
  const bool exact = slash != nullptr && length != 0 &&
                     std::strcmp(slash + 1, utf8) == 0;
  ::HeapFree(::GetProcessHeap(), 0, unix_path);
  return exact;
}

}  // namespace platform::win32
