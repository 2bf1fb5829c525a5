// The Win32 build: the calls that pass straight through to KERNEL32.dll.
// Names and paths go through names.cc, renames through move.cc.
//
// This header goes first: <windows.h> defines MAX_PATH and the attribute
// names as macros, which would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

#include <cstring>
#include <type_traits>

#include "text/bounds.h"

namespace platform {

static_assert(sizeof(::DWORD) == sizeof(DWORD), "DWORD is 32 bits");
static_assert(sizeof(platform::CPINFO) == sizeof(::CPINFO),
              "code page records agree");
// Windows' own bounds, as <windows.h> defines them, are the character
// model's.
static_assert(MAX_PATH == text::kMaxPath, "paths are bounded alike");
static_assert(MAX_LEADBYTES == text::kMaxLeadBytes, "lead bytes fit alike");
static_assert(std::is_same_v<::BYTE, text::Byte>, "bytes agree");
static_assert(std::is_same_v<::UINT, text::CodePage>, "code pages agree");

DWORD GetLastError() { return ::GetLastError(); }

DWORD GetCurrentProcessId() { return ::GetCurrentProcessId(); }

UINT GetACP() { return ::GetACP(); }

BOOL SingleByteC1IsControl() { return 0; }

BOOL GetCPInfo(UINT code_page, CPINFO* info) {
  ::CPINFO native;
  if (!::GetCPInfo(code_page, &native)) return 0;
  info->MaxCharSize = native.MaxCharSize;
  std::memcpy(info->DefaultChar, native.DefaultChar, sizeof info->DefaultChar);
  std::memcpy(info->LeadByte, native.LeadByte, sizeof info->LeadByte);
  return 1;
}

}  // namespace platform
