// The scratch directory of the Win32 build, by KERNEL32's own calls.
//
// This header goes first: <windows.h> defines MAX_PATH and the attribute
// names as macros, which would rewrite the constants of platform.h.
// clang-format off
#include "text/code_page.h"

#include <windows.h>
// clang-format on

#include <cstdlib>
#include <string>

#include "platform_facts/scratch_directory.h"

// Wine's ntdll exports its version; Windows' does not.
Build ThisBuild() {
  const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version")
             ? Build::kWine
             : Build::kWindows;
}

namespace {

std::string CurrentDirectory() {
  char current[MAX_PATH];
  const DWORD length = ::GetCurrentDirectoryA(sizeof current, current);
  if (length == 0 || length >= sizeof current) std::abort();
  return current;
}

void RemoveTree(const std::string& directory) {
  WIN32_FIND_DATAA record;
  const HANDLE search = ::FindFirstFileA((directory + "\\*").c_str(), &record);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = record.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = directory + "\\" + name;
      if ((record.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveTree(path);
      } else {
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(path.c_str());
      }
    } while (::FindNextFileA(search, &record));
    ::FindClose(search);
  }
  ::RemoveDirectoryA(directory.c_str());
}

}  // namespace

ScratchDirectory::ScratchDirectory() : previous_(CurrentDirectory()) {
  static unsigned made = 0;
  char base[MAX_PATH];
  if (::GetTempPathA(sizeof base, base) == 0) std::abort();
  path_ = std::string(base) + "kestrin-facts-" +
          std::to_string(::GetCurrentProcessId()) + "-" +
          std::to_string(++made);
  if (!::CreateDirectoryA(path_.c_str(), nullptr) ||
      !::CreateDirectoryA(Path("here").c_str(), nullptr) ||
      !::SetCurrentDirectoryA(Path("here").c_str())) {
    std::abort();
  }
}

ScratchDirectory::~ScratchDirectory() {
  ::SetCurrentDirectoryA(previous_.c_str());
  RemoveTree(path_);
}

std::string ScratchDirectory::Path(const std::string& relative) const {
  return relative.empty() ? path_ : path_ + "\\" + relative;
}

// Win32 cuts the dots and blanks that end a name, so what was made is
// looked for by its exact name.
bool ScratchDirectory::Make(const std::string& relative) const {
  const bool directory = !relative.empty() && relative.back() == '\\';
  const std::string name =
      directory ? relative.substr(0, relative.size() - 1) : relative;
  if (directory) {
    if (!::CreateDirectoryA(Path(name).c_str(), nullptr)) return false;
  } else {
    const HANDLE file = ::CreateFileA(Path(name).c_str(), GENERIC_WRITE, 0,
                                      nullptr, CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL wrote =
        ::WriteFile(file, relative.data(), static_cast<DWORD>(relative.size()),
                    &written, nullptr);
    ::CloseHandle(file);
    if (!wrote) return false;
  }
  // The last separator, read by characters: a second byte 0x5C is none.
  std::size_t leaf = 0;
  for (std::size_t i = 0; i < name.size();
       i += static_cast<std::size_t>(code_page::CharacterBytes(&name[i]))) {
    if (name[i] == '\\') leaf = i + 1;
  }
  const std::string parent = leaf == 0 ? "" : name.substr(0, leaf - 1);
  return Names(parent).count(name.substr(leaf)) == 1;
}

bool ScratchDirectory::MakeLink(const std::string& relative,
                                const std::string& target) const {
  if (!::CreateSymbolicLinkA(Path(relative).c_str(), target.c_str(), 0)) {
    return false;
  }
  const DWORD attributes = ::GetFileAttributesA(Path(relative).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::set<std::string> ScratchDirectory::Names(
    const std::string& relative) const {
  std::set<std::string> names;
  WIN32_FIND_DATAA record;
  const HANDLE search =
      ::FindFirstFileA((Path(relative) + "\\*").c_str(), &record);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = record.cFileName;
    if (name != "." && name != "..") names.insert(name);
  } while (::FindNextFileA(search, &record));
  ::FindClose(search);
  return names;
}

std::string ScratchDirectory::Contents(const std::string& relative) const {
  // The Win32 layer may still hold the file it last renamed open, with the
  // right to rename it again; a reader beside it shares that right.
  const HANDLE file = ::CreateFileA(
      Path(relative).c_str(), GENERIC_READ,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(cannot open)";
  char buffer[512];
  DWORD read = 0;
  const BOOL done = ::ReadFile(file, buffer, sizeof buffer, &read, nullptr);
  ::CloseHandle(file);
  return done ? std::string(buffer, read) : "(cannot read)";
}

namespace {

std::string WindowsDirectory() {
  char windows[MAX_PATH];
  const UINT length = ::GetWindowsDirectoryA(windows, sizeof windows);
  if (length == 0 || length >= sizeof windows) std::abort();
  return windows;
}

}  // namespace

// The scratch directory, made first, takes the run back where it was.
InWindowsDirectory::InWindowsDirectory() {
  if (!::SetCurrentDirectoryA(WindowsDirectory().c_str())) std::abort();
}

std::string InWindowsDirectory::Path(Place place,
                                     const std::string& name) const {
  const std::string windows = WindowsDirectory();
  switch (place) {
    case Place::kItself:
      return name.empty() ? windows : windows + "\\" + name;
    case Place::kAbove:
    case Place::kRoot:
      break;
  }
  // The Windows directory stands in the root of its drive: `C:\windows`.
  return windows.substr(0, windows.find('\\') + 1) + name;
}
