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

// The Unix path of the last directory asked, as a path of Wine's Unix
// namespace ending in a separator; a run works in one directory.
struct UnixDirectory {
  WidePath text{};
  bool asked = false;
  UnixPath exact{};
  std::size_t length = 0;  // 0: it has none
};
UnixDirectory g_unix_directory;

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

// The Unix path of `directory` in Wine's Unix namespace, with its end
// separator, in `g_unix_directory`; false where there is none.
bool KnowUnixDirectory(const wchar_t* directory) {
  if (g_unix_directory.asked &&
      std::wcscmp(g_unix_directory.text, directory) == 0) {
    return g_unix_directory.length != 0;
  }
  g_unix_directory.length = 0;
  g_unix_directory.asked = false;
  UnixFileName unix_file_name = WineUnixFileName();
  if (unix_file_name == nullptr) return false;
  const std::size_t directory_length = std::wcslen(directory);
  if (directory_length + 2 > kWidePathSize) return false;
  std::wcscpy(g_unix_directory.text, directory);
  g_unix_directory.asked = true;
  // Asked with a name of a character that has no case (U+4E00), which no
  // entry bears in another case: the answer ends in that name as Wine
  // makes Unix names, and it is its UTF-8 form only where Wine reads and
  // makes Unix names as UTF-8, as the exact paths need.
  WidePath probe;
  std::wmemcpy(probe, directory, directory_length);
  probe[directory_length] = L'\x4E00';
  probe[directory_length + 1] = L'\0';
  char* unix_path = unix_file_name(probe);
  if (unix_path == nullptr) return false;
  static const char kProbeName[] = "/\xE4\xB8\x80";
  const std::size_t unix_length = std::strlen(unix_path);
  const bool utf8 = unix_length >= 4 &&
                    std::strcmp(unix_path + unix_length - 4, kProbeName) == 0;
  if (utf8) unix_path[unix_length - 3] = '\0';  // the separator stays
  static const wchar_t kHead[] = L"\\\\?\\unix";
  constexpr std::size_t kHeadLength = sizeof kHead / sizeof kHead[0] - 1;
  std::wcscpy(g_unix_directory.exact, kHead);
  const int length =
      utf8 ? ::MultiByteToWideChar(
                 CP_UTF8, MB_ERR_INVALID_CHARS, unix_path, -1,
                 g_unix_directory.exact + kHeadLength,
                 static_cast<int>(kUnixPathSize - kHeadLength - 1))
           : 0;
  ::HeapFree(::GetProcessHeap(), 0, unix_path);
  if (length <= 1) return false;
  // Wine reads a backslash of this namespace as the Unix separator: a Unix
  // directory whose own name holds one has no such path.
  wchar_t* unix_part = g_unix_directory.exact + kHeadLength;
  if (std::wcschr(unix_part, L'\\') != nullptr) return false;
  for (wchar_t* p = unix_part; *p != L'\0'; ++p) {
    if (*p == L'/') *p = L'\\';
  }
  std::size_t end = kHeadLength + static_cast<std::size_t>(length) - 1;
  if (g_unix_directory.exact[end - 1] != L'\\') {
    g_unix_directory.exact[end++] = L'\\';
    g_unix_directory.exact[end] = L'\0';
  }
  g_unix_directory.length = end;
  return true;
}

}  // namespace

bool UnderWine() { return WineUnixFileName() != nullptr; }

bool ExactUnixPath(const wchar_t* path, UnixPath& exact) {
  const wchar_t* separator = std::wcsrchr(path, L'\\');
  if (separator == nullptr || separator[1] == L'\0') return false;
  WidePath directory;
  const auto directory_length = static_cast<std::size_t>(separator - path);
  std::wmemcpy(directory, path, directory_length + 1);
  directory[directory_length + 1] = L'\0';
  if (!KnowUnixDirectory(directory)) return false;
  const std::size_t name_length = std::wcslen(separator + 1);
  if (g_unix_directory.length + name_length + 1 > kUnixPathSize) return false;
  std::wmemcpy(exact, g_unix_directory.exact, g_unix_directory.length);
  std::wmemcpy(exact + g_unix_directory.length, separator + 1,
               name_length + 1);
  return true;
}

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
