// Names between the ANSI code page and the wide names of the file system,
// converted exactly or not at all. The ANSI calls of Windows convert with
// best fit: a name the code page cannot carry comes back as a look-alike,
// `ＦＵＬＬ.TXT` as `FULL.TXT` and `¥` as a backslash under 932, which then
// names another file. Here a character with no exact form becomes the
// default character `?`, which no Win32 name can hold.
//
// This header goes after <windows.h>.
#ifndef KESTRIN_PLATFORM_WIN32_NAMES_H_
#define KESTRIN_PLATFORM_WIN32_NAMES_H_

#include <cstddef>

#include "text/bounds.h"

namespace platform::win32 {

// Wide paths as long as the ANSI path texts they come from: one wide
// character for each byte at most.
constexpr std::size_t kWidePathSize = text::kMaxPath;
using WidePath = wchar_t[kWidePathSize];

// False where `text` is no valid text of the code page, or too long.
bool ToWide(const char* text, WidePath& wide);

// The ANSI form of `wide` in `out` (`size` bytes, zero end included).
// False where a character has no exact form (`out` then holds the default
// character in its place) or the text does not fit (`out` is empty).
bool ToExactAnsi(const wchar_t* wide, char* out, std::size_t size);

// `wide` as UTF-8 in `out`, empty where it does not fit.
void ToUnixNameBytes(const wchar_t* wide, char* out, std::size_t size);

}  // namespace platform::win32

#endif  // KESTRIN_PLATFORM_WIN32_NAMES_H_
