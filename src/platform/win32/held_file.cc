// This header goes first: <windows.h> defines MAX_PATH and the error names
// as macros, which would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

#include <cwchar>

#include "platform/win32/entry_identity.h"
#include "platform/win32/handle_rename.h"
#include "platform/win32/held_file.h"
#include "platform/win32/unix_names.h"

namespace platform::win32 {
namespace {

// Asked of the file's basic record alone: Wine reads the volume's record
// too for GetFileInformationByHandle, which costs more than a step.
bool IsReadOnly(::HANDLE file) {
  ::FILE_BASIC_INFO information;
  return ::GetFileInformationByHandleEx(file, FileBasicInfo, &information,
                                        sizeof information) == 0 ||
         (information.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// The length of the directory part of a final path, its last separator
// included.
std::size_t DirectoryPartLength(const wchar_t* path) {
  const wchar_t* separator = std::wcsrchr(path, L'\\');
  return separator == nullptr ? 0
                              : static_cast<std::size_t>(separator - path) + 1;
}

// Whether `renamed_to` now names the very file that is open.
bool NamesTheOpenFile(::HANDLE file, const wchar_t* renamed_to) {
  const ::HANDLE found = OpenForRename(renamed_to, FILE_READ_ATTRIBUTES,
                                       FILE_FLAG_OPEN_REPARSE_POINT);
  if (found == INVALID_HANDLE_VALUE) return false;
  const bool same = SameEntry(file, found);
  ::CloseHandle(found);
  return same;
}

// Under Wine the rename of an open file moves whatever the text of the path
// that it was opened by names then: where another process moved the
// directory away between the open and the rename, and put another at its
// path, that is the other directory's entry. The file's final path then
// lies in another directory than before the rename, as it does where the
// directory moved after it; only in the first case does the new name find
// another file than the open one. That entry is given its name back there,
// and the step was not made.
bool MovedAnotherEntry(::HANDLE file, const FinalPath& opened_at,
                       const wchar_t* renamed_to) {
  FinalPath now_at;
  if (!UnderWine() || !FinalPathOf(file, now_at)) return false;
  const std::size_t length = DirectoryPartLength(opened_at);
  if ((length == DirectoryPartLength(now_at) &&
       std::wcsncmp(opened_at, now_at, length) == 0) ||
      NamesTheOpenFile(file, renamed_to)) {
    return false;
  }
  RenameOpenFile(file, opened_at);
  ::SetLastError(ERROR_PATH_NOT_FOUND);
  return true;
}

}  // namespace

bool HeldFile::IsAt(const wchar_t* path) const {
  return file_ != INVALID_HANDLE_VALUE && std::wcscmp(path, at_) == 0;
}

void HeldFile::LetGo() {
  if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
  at_[0] = L'\0';
}

// Wine renames an open file by the text of the path that its open
// resolved, which names another directory's entry once the directory has
// been moved away and replaced: under Wine the file is opened anew where
// it is held, through the directory's descriptor, for each step.
BOOL HeldFile::MoveTo(const wchar_t* to) {
  if (UnderWine()) {
    const ::HANDLE anew =
        OpenForRename(at_, DELETE, FILE_FLAG_OPEN_REPARSE_POINT);
    if (anew != INVALID_HANDLE_VALUE) {
      ::CloseHandle(file_);
      file_ = anew;
    }
  }
  if (!RenameOpenFile(file_, to)) return 0;  // kept, for the step back
  LetGo();
  return 1;
}

BOOL HeldFile::MoveChecked(ListedDirectory& directory, const wchar_t* open_at,
                           const wchar_t* name, const wchar_t* rename_to,
                           const wchar_t* to) {
  const ::HANDLE file =
      OpenForRename(open_at, DELETE, FILE_FLAG_OPEN_REPARSE_POINT);
  if (file == INVALID_HANDLE_VALUE) return 0;
  FinalPath opened_at;
  if (!OpensAsItself(file, directory, name, opened_at)) {
    ::CloseHandle(file);
    ::SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  if (!RenameOpenFile(file, rename_to) ||
      MovedAnotherEntry(file, opened_at, rename_to)) {
    const ::DWORD error = ::GetLastError();
    ::CloseHandle(file);
    ::SetLastError(error);
    return 0;
  }
  file_ = file;
  std::wcscpy(at_, to);
  return 1;
}

namespace {

// Removes the name that `file` was opened by; its other names stay.
bool RemoveNameOf(::HANDLE file) {
  ::FILE_DISPOSITION_INFO removal{TRUE};
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &removal,
                                      sizeof removal) != 0;
}

// Wine removes a name at the close of the last handle that has asked for
// it, by the text of the path that the handle was opened by, and only
// where that text still leads to the file: once the directory has been
// moved away, to nothing. So the name is looked up again through the
// directory's descriptor, and removed again where it is still there.
bool IsGone(const UnixPath& exact) {
  return ::GetFileAttributesW(exact) == INVALID_FILE_ATTRIBUTES &&
         ::GetLastError() == ERROR_FILE_NOT_FOUND;
}

// The name `exact`, which `file` was opened by, removed; closes `file`.
bool RemoveExactName(::HANDLE file, const UnixPath& exact) {
  constexpr int kTimesAgain = 2;
  bool asked = RemoveNameOf(file);
  ::CloseHandle(file);
  for (int again = 0; asked && again < kTimesAgain; ++again) {
    if (IsGone(exact)) return true;
    const ::HANDLE opened =
        OpenForRename(exact, DELETE, FILE_FLAG_OPEN_REPARSE_POINT);
    if (opened == INVALID_HANDLE_VALUE) return false;
    asked = RemoveNameOf(opened);
    ::CloseHandle(opened);
  }
  return asked && IsGone(exact);
}

// Whether `exact` is a name that FUSE (fusefat, exfat-fuse) still answers
// from its cache of a lookup, for a second, though no entry bears it: one
// made while the file bore its old name, which a file system that ignores
// case answered with the file itself. Such a name is found, yet what it
// finds opens as no file. A name that no lookup finds, a link that leads
// nowhere among them, is no such name.
bool NamesOnlyAStaleLookup(const UnixPath& exact) {
  if (::GetFileAttributesW(exact) == INVALID_FILE_ATTRIBUTES) return false;
  const ::HANDLE opened = OpenForRename(exact, FILE_READ_ATTRIBUTES,
                                        FILE_FLAG_OPEN_REPARSE_POINT);
  if (opened != INVALID_HANDLE_VALUE) {
    ::CloseHandle(opened);
    return false;
  }
  return ::GetLastError() == ERROR_FILE_NOT_FOUND;
}

// Wine refuses a rename onto a name that its lookup finds, a stale one of
// the cache too; the rename then goes over that name, which bears no file.
bool RenameToExactName(::HANDLE file, const UnixPath& exact_to) {
  if (RenameOpenFile(file, exact_to)) return true;
  if (::GetLastError() != ERROR_ALREADY_EXISTS) return false;
  if (!NamesOnlyAStaleLookup(exact_to)) {
    ::SetLastError(ERROR_ALREADY_EXISTS);
    return false;
  }
  return RenameOpenFile(file, exact_to, Replacing::kWhatNamesNoFile);
}

// The step from the exact temporary name: a hard link, then the removal of
// that name; Wine's rename where there are no links, or for a read-only
// file, whose names Wine does not remove. Closes `file`.
BOOL LinkOpenFile(::HANDLE file, bool read_only, const UnixPath& exact_from,
                  const UnixPath& exact_to) {
  bool moved = false;
  if (read_only) {
    moved = RenameToExactName(file, exact_to);
  } else if (!::CreateHardLinkW(exact_to, exact_from, nullptr)) {
    // Refused as taken before any link is tried where Wine's lookup finds
    // the name; a stale one, which bears no file, is gone over.
    if (::GetLastError() != ERROR_ALREADY_EXISTS) {
      moved = RenameToExactName(file, exact_to);  // no links here
    } else if (NamesOnlyAStaleLookup(exact_to)) {
      moved = RenameOpenFile(file, exact_to, Replacing::kWhatNamesNoFile);
    } else {
      ::SetLastError(ERROR_ALREADY_EXISTS);
    }
  } else {
    if (RemoveExactName(file, exact_from)) return 1;
    ::SetLastError(ERROR_KEPT_BOTH_NAMES);
    return 0;
  }
  const ::DWORD error = moved ? 0 : ::GetLastError();
  ::CloseHandle(file);
  ::SetLastError(error);
  return moved ? 1 : 0;
}

}  // namespace

// Wine renames and removes an open file by the text of the path that it
// was opened by, which names another directory's entry once the directory
// has been moved away and replaced: the file is opened anew through the
// directory's descriptor, where it is now.
BOOL HeldFile::LinkTo(const UnixPath& exact_from, const UnixPath& exact_to) {
  const bool read_only = IsReadOnly(file_);
  LetGo();
  const ::HANDLE file =
      OpenForRename(exact_from, DELETE, FILE_FLAG_OPEN_REPARSE_POINT);
  if (file == INVALID_HANDLE_VALUE) return 0;
  return LinkOpenFile(file, read_only, exact_from, exact_to);
}

}  // namespace platform::win32
