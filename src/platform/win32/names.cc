// Exact conversion, and the calls that hand paths to the program: each
// resolves in wide names and gives back only exact ANSI text.
//
// This header goes first: <windows.h> defines MAX_PATH and the attribute
// names as macros, which would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

#include <cstring>

#include "platform/win32/names.h"
#include "text/code_page.h"

namespace platform {

namespace win32 {

bool ToWide(const char* text, WidePath& wide) {
  return ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, wide,
                               kWidePathSize) != 0;
}

// UTF-8 carries every character but a lone surrogate, and takes neither the
// no-best-fit flag nor the question whether the default character was used.
bool ToExactAnsi(const wchar_t* wide, char* out, std::size_t size) {
  const bool utf8 = ::GetACP() == CP_UTF8;
  ::BOOL used_default = FALSE;
  const int length = ::WideCharToMultiByte(
      CP_ACP, utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS, wide, -1,
      out, static_cast<int>(size), nullptr, utf8 ? nullptr : &used_default);
  if (length == 0) {
    if (size > 0) out[0] = '\0';
    return false;
  }
  return !used_default;
}

void ToUnixNameBytes(const wchar_t* wide, char* out, std::size_t size) {
  if (::WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, static_cast<int>(size),
                            nullptr, nullptr) == 0 &&
      size > 0) {
    out[0] = '\0';
  }
}

}  // namespace win32

namespace {

// Where the file part of an ANSI path begins: after its last separator,
// read by characters; null when the path ends in one.
char* FilePart(char* path) {
  char* part = path + (code_page::AfterLastSeparator(path) - path);
  return *part == '\0' ? nullptr : part;
}

// Win32's rule for a buffer that is too small: the size that would do.
DWORD CopyExactPath(const wchar_t* wide, DWORD buffer_length, char* buffer) {
  char path[MAX_PATH];
  if (!win32::ToExactAnsi(wide, path, sizeof path)) {
    ::SetLastError(path[0] == '\0' ? ERROR_FILENAME_EXCED_RANGE
                                   : ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  const std::size_t length = std::strlen(path);
  if (length + 1 > buffer_length) return static_cast<DWORD>(length + 1);
  std::memcpy(buffer, path, length + 1);
  return static_cast<DWORD>(length);
}

}  // namespace

DWORD GetFullPathNameA(const char* path, DWORD buffer_length, char* buffer,
                       char** file_part) {
  if (file_part != nullptr) *file_part = nullptr;
  // Windows names no path by an empty or a missing name.
  if (path == nullptr || path[0] == '\0') {
    ::SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  win32::WidePath wide;
  win32::WidePath full;
  if (!win32::ToWide(path, wide)) return 0;
  const ::DWORD full_length =
      ::GetFullPathNameW(wide, win32::kWidePathSize, full, nullptr);
  if (full_length == 0) return 0;
  if (full_length >= win32::kWidePathSize) {
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  const DWORD length = CopyExactPath(full, buffer_length, buffer);
  if (length != 0 && length < buffer_length && file_part != nullptr) {
    *file_part = FilePart(buffer);
  }
  return length;
}

void NameDirectoryAsOpened(char (&/*directory*/)[MAX_PATH]) {}

DWORD GetCurrentDirectoryA(DWORD buffer_length, char* buffer) {
  win32::WidePath current;
  const ::DWORD length =
      ::GetCurrentDirectoryW(win32::kWidePathSize, current);
  if (length == 0) return 0;
  if (length >= win32::kWidePathSize) {
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  return CopyExactPath(current, buffer_length, buffer);
}

}  // namespace platform
