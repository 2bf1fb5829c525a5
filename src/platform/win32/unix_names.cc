// This header goes first: <windows.h> defines MAX_PATH as a macro, which
// would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

#include <algorithm>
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

bool UnderWine() { return WineUnixFileName() != nullptr; }

bool NamesAreUtf8(const wchar_t* directory) {
  UnixFileName unix_file_name = WineUnixFileName();
  const std::size_t directory_length = std::wcslen(directory);
  if (unix_file_name == nullptr || directory_length + 2 > kUnixPathSize) {
    return false;
  }
  // Asked with a name of a character that has no case (U+4E00), which no
  // entry bears in another case: the answer ends in that name as Wine
  // makes Unix names.
  UnixPath probe;
  std::wmemcpy(probe, directory, directory_length);
  probe[directory_length] = L'\x4E00';
  probe[directory_length + 1] = L'\0';
  char* unix_path = unix_file_name(probe);
  if (unix_path == nullptr) return false;
  static const char kProbeName[] = "/\xE4\xB8\x80";
  constexpr std::size_t kProbeLength = sizeof kProbeName - 1;
  const std::size_t unix_length = std::strlen(unix_path);
  const bool utf8 =
      unix_length >= kProbeLength &&
      std::strcmp(unix_path + unix_length - kProbeLength, kProbeName) == 0;
  ::HeapFree(::GetProcessHeap(), 0, unix_path);
  return utf8;
}

bool WindowsPathOf(const char* unix_path, WidePath& path) {
  const ::HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return false;
  // A system call of Wine's ntdll, which takes its arguments off the stack
  // as a Win32 call does.
  using UnixToNtName = ::LONG(__stdcall*)(const char*, wchar_t*, ::ULONG*);
  // A function's address is what GetProcAddress gives, typed as any other.
  const auto unix_to_nt_name = reinterpret_cast<UnixToNtName>(  // NOLINT
      reinterpret_cast<void*>(
          ::GetProcAddress(ntdll, "wine_unix_to_nt_file_name")));
  UnixPath nt_path;
  ::ULONG size = kUnixPathSize;
  if (unix_to_nt_name == nullptr ||
      unix_to_nt_name(unix_path, nt_path, &size) != 0) {
    return false;
  }
  // The NT namespace's `\??\` and a drive letter; Wine's own namespace
  // (`\??\unix\`) is no drive.
  static const wchar_t kHead[] = L"\\??\\";
  constexpr std::size_t kHeadLength = sizeof kHead / sizeof kHead[0] - 1;
  const wchar_t* drive = nt_path + kHeadLength;
  if (std::wcsncmp(nt_path, kHead, kHeadLength) != 0 || drive[0] == L'\0' ||
      drive[1] != L':' || std::wcslen(drive) >= kWidePathSize) {
    return false;
  }
  std::wcscpy(path, drive);
  return true;
}

bool UnixDescriptorOf(::HANDLE handle, int* descriptor) {
  const ::HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return false;
  using HandleToDescriptor =
      int(__cdecl*)(::HANDLE, unsigned, int*, unsigned*);
  // A function's address is what GetProcAddress gives, typed as any other.
  const auto handle_to_descriptor = reinterpret_cast<  // NOLINT
      HandleToDescriptor>(reinterpret_cast<void*>(
      ::GetProcAddress(ntdll, "wine_server_handle_to_fd")));
  unsigned options = 0;
  return handle_to_descriptor != nullptr &&
         handle_to_descriptor(handle, 0, descriptor, &options) == 0;
}

// The i386 system calls of Linux, the host that Wine runs the program on:
// Wine has no call of its own that tells the Unix process id, or closes a
// descriptor that it handed over. Made only under Wine, and what they give
// is checked before it is used.
long UnixProcessId() {
  long id = 0;
  __asm__ volatile("int $0x80" : "=a"(id) : "a"(20L) : "memory");  // getpid
  return id;
}

void CloseUnixDescriptor(int descriptor) {
  long result = 0;
  __asm__ volatile("int $0x80"
                   : "=a"(result)
                   : "a"(6L), "b"(static_cast<long>(descriptor))  // close
                   : "memory");
  static_cast<void>(result);
}

// Measured with Wine 8: under LANG=C `Bé.TXT` (42 C3 A9 ...) is listed as
// `BC).TXT`, and a lookup of that path finds the Unix name 42 C3 A9 ...,
// which is not the name that the program holds. Under a UTF-8 locale an
// exact name comes back as its UTF-8 bytes. A Unix name in any other
// character set is taken as inexact too: nothing is renamed that the
// program cannot tell it names.
namespace {

enum class DiskName { kNoUnixNames, kExact, kAnother, kNone };

// Which name the entry at `path` bears on disk; where it is another than
// the one that its last component spells, that name in `out` (`size`
// bytes, cut to fit: a Unix name of 255 bytes fits a record).
DiskName NameOnDisk(const wchar_t* path, char* out, std::size_t size) {
  UnixFileName unix_file_name = WineUnixFileName();
  if (unix_file_name == nullptr) return DiskName::kNoUnixNames;
  char* unix_path = unix_file_name(path);
  if (unix_path == nullptr) return DiskName::kNone;
  const char* slash = std::strrchr(unix_path, '/');
  const wchar_t* separator = std::wcsrchr(path, L'\\');
  const wchar_t* name = separator != nullptr ? separator + 1 : path;
  char utf8[4 * kWidePathSize];
  const int length = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS,
                                           name, -1, utf8, sizeof utf8,
                                           nullptr, nullptr);
  const char* unix_name = slash != nullptr ? slash + 1 : unix_path;
  const bool exact = slash != nullptr && length != 0 &&
                     std::strcmp(unix_name, utf8) == 0;
  if (!exact && size > 0) {
    const std::size_t kept = std::min(std::strlen(unix_name), size - 1);
    std::memcpy(out, unix_name, kept);
    out[kept] = '\0';
  }
  ::HeapFree(::GetProcessHeap(), 0, unix_path);
  return exact ? DiskName::kExact : DiskName::kAnother;
}

}  // namespace

bool ReachesItsNameExactly(const wchar_t* path) {
  const DiskName found = NameOnDisk(path, nullptr, 0);
  return found == DiskName::kNoUnixNames || found == DiskName::kExact;
}

bool NameOnDiskIfOther(const wchar_t* path, char* out, std::size_t size) {
  return NameOnDisk(path, out, size) == DiskName::kAnother;
}

}  // namespace platform::win32
