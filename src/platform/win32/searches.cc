// The search calls over the wide ones, and the renames of a search's
// entries by name. A search is what the program holds: the native handle,
// the directory that it lists, held open from its first call to its last,
// the file between the two steps of a rename, and the directory part of
// its pattern, which each entry's Win32 path begins with.
//
// This header goes first: <windows.h> defines MAX_PATH and the error names
// as macros, which would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/win32/held_file.h"
#include "platform/win32/listed_directory.h"
#include "platform/win32/move.h"
#include "platform/win32/names.h"
#include "platform/win32/unix_names.h"
#include "text/code_page.h"
#include "text/cut_name.h"
#include "text/new_name.h"

namespace platform {

static_assert(sizeof(platform::WIN32_FIND_DATAA::cFileName) ==
                  sizeof(::WIN32_FIND_DATAA::cFileName),
              "names fit the same buffer");
static_assert(sizeof(platform::WIN32_FIND_DATAA::cAlternateFileName) ==
                  sizeof(::WIN32_FIND_DATAA::cAlternateFileName),
              "aliases fit the same buffer");

namespace {

// No Windows name holds a separator: Wine lists a Unix name that holds a
// backslash as it is, and as a path it would name another file, even one
// outside the directory. U+FFFD is what Wine puts in place of a byte that
// the Unix name's character set cannot read: such a name did not come
// whole.
bool NoWindowsName(const wchar_t* name) {
  return std::wcspbrk(name, L"\\/\xFFFD") != nullptr;
}

// A name too long for the record is cut at a character and ends in the
// default character: the line shows that it is not whole. Returns false
// where it was cut.
bool CopyName(const wchar_t* wide, char (&field)[MAX_PATH], bool* exact) {
  *exact = win32::ToExactAnsi(wide, field, sizeof field);
  // Under Wine a name comes from a Unix name, which is UTF-8 where Wine's
  // locale is: that form, where it fits, reads back to the file as the
  // native build's line does, where the default character `?` could stand
  // for any character.
  if (!*exact && field[0] != '\0' && win32::UnderWine()) {
    win32::ToUnixNameBytes(wide, field, sizeof field);
  }
  if (*exact || field[0] != '\0') return true;
  char name[4 * sizeof field];  // up to four bytes a character, in UTF-8
  win32::ToExactAnsi(wide, name, sizeof name);
  code_page::CutName(name, field, sizeof field, ::GetACP() == CP_UTF8);
  return false;
}

// Only a name that the code page carries exactly, whole, and that Windows
// could hold, ever becomes a path. Any other that needs a new name is marked
// as not renamable. Returns whether the record holds the name whole.
bool CopyRecord(const ::WIN32_FIND_DATAW& native, WIN32_FIND_DATAA* record) {
  bool exact = false;
  const bool whole = CopyName(native.cFileName, record->cFileName, &exact);
  const bool named_by_a_path =
      exact && whole && !NoWindowsName(native.cFileName);
  record->dwFileAttributes =
      native.dwFileAttributes & ~FILE_ATTRIBUTE_NOT_RENAMABLE;
  if (!named_by_a_path && code_page::NeedsNewName(native.cFileName)) {
    record->dwFileAttributes |= FILE_ATTRIBUTE_NOT_RENAMABLE;
  }
  // An alias made of characters the code page cannot carry holds the
  // default character: it is no name of this one's.
  win32::ToExactAnsi(native.cAlternateFileName, record->cAlternateFileName,
                     sizeof record->cAlternateFileName);
  return whole;
}


struct Search {
  ::HANDLE native;
  win32::ListedDirectory listed;
  win32::HeldFile held;
  std::size_t directory_length;
  char directory[MAX_PATH];
  // The wide name of the entry last listed where its record holds it cut;
  // empty where it held it whole.
  wchar_t cut_name[MAX_PATH];
  // A search that the program began, not a lookup within one: its lines
  // show a name that Wine read lossily as the file bears it.
  bool lists_for_lines;
};

// Under Wine a name that Wine read lossily is no name of the file's: LANG=C
// lists `Bé.TXT` as `BC).TXT`, and a rename would give the file a name
// that differs in more than A to Z. Such an entry is not renamable, and its
// line shows the name that it bears on disk, which reads back to it. Where
// Wine reads Unix names as UTF-8 it reads none lossily (a byte it cannot
// read is U+FFFD, no name already), and nothing is asked.
void ShowNameOnDisk(Search& search, const ::WIN32_FIND_DATAW& native,
                    WIN32_FIND_DATAA* record) {
  if ((record->dwFileAttributes & FILE_ATTRIBUTE_NOT_RENAMABLE) != 0 ||
      !code_page::NeedsNewName(native.cFileName) || !win32::UnderWine() ||
      win32::NamesAreExact(search.listed)) {
    return;
  }
  // A path drops the dots and blanks that end a name: it would reach
  // another entry's Unix name, or none.
  const std::size_t name_length = std::wcslen(native.cFileName);
  const wchar_t last = native.cFileName[name_length - 1];
  if (last == L'.' || last == L' ') return;
  win32::WidePath path;
  char on_disk[MAX_PATH];
  if (win32::PathThroughDescriptor(search.listed, native.cFileName, path) &&
      win32::NameOnDiskIfOther(path, on_disk, sizeof on_disk)) {
    std::memcpy(record->cFileName, on_disk, sizeof on_disk);
    record->dwFileAttributes |= FILE_ATTRIBUTE_NOT_RENAMABLE;
  }
}

// The record of the entry that the search just listed, its name kept
// whole where the record holds it cut.
void ListEntry(Search& search, const ::WIN32_FIND_DATAW& native,
               WIN32_FIND_DATAA* record) {
  search.cut_name[0] = L'\0';
  if (!CopyRecord(native, record)) {
    std::wmemcpy(search.cut_name, native.cFileName, MAX_PATH);
  }
  if (search.lists_for_lines) ShowNameOnDisk(search, native, record);
}

// The pattern's directory part, as Win32 reads it: up to its last
// separator, or its drive where it holds none (`D:*`).
std::size_t DirectoryLength(const char* pattern) {
  const char* name = code_page::AfterLastSeparator(pattern);
  if (name == pattern && pattern[0] != '\0' && pattern[1] == ':') name += 2;
  return static_cast<std::size_t>(name - pattern);
}

// No allocation of the C++ runtime: the process heap of Win32 itself. A
// search with the directory part of `directory_length` bytes at `pattern`,
// nothing of it opened.
Search* AllocateSearch(const char* pattern, std::size_t directory_length) {
  void* memory = ::HeapAlloc(::GetProcessHeap(), 0, sizeof(Search));
  if (memory == nullptr) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* search = static_cast<Search*>(memory);
  *search = Search{};
  search->native = INVALID_HANDLE_VALUE;
  search->directory_length = directory_length;
  std::memcpy(search->directory, pattern, directory_length);
  search->directory[directory_length] = '\0';
  return search;
}

// The directory is opened before it is listed, so that what the search
// lists is what it holds.
Search* NewSearch(const char* pattern) {
  Search* search = AllocateSearch(pattern, DirectoryLength(pattern));
  if (search == nullptr) return nullptr;
  search->lists_for_lines = true;
  win32::WidePath directory;
  if (win32::ToWide(search->directory, directory)) {
    win32::OpenListedDirectory(directory, search->listed);
  }
  return search;
}

void DeleteSearch(Search* search) {
  if (search->native != INVALID_HANDLE_VALUE) ::FindClose(search->native);
  search->held.LetGo();
  win32::CloseListedDirectory(search->listed);
  ::HeapFree(::GetProcessHeap(), 0, search);
}

// A lookup within the directory of `listing`: the same directory part, and
// no directory of its own held open.
Search* NewSearchIn(const Search& listing) {
  return AllocateSearch(listing.directory, listing.directory_length);
}

// The search of the wide pattern, its first entry in the record; the
// search is deleted where it finds none, its error kept.
HANDLE FirstOfSearch(Search* search, const wchar_t* wide,
                     WIN32_FIND_DATAA* record) {
  ::WIN32_FIND_DATAW native;
  search->native = ::FindFirstFileW(wide, &native);
  if (search->native == INVALID_HANDLE_VALUE) {
    const ::DWORD error = ::GetLastError();
    DeleteSearch(search);
    ::SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  ListEntry(*search, native, record);
  return search;
}

// The search's directory then `name`, of `length` bytes, within MAX_PATH
// bytes with the zero end.
bool JoinEntryPath(const Search& search, const char* name, std::size_t length,
                   char (&path)[MAX_PATH]) {
  if (search.directory_length + length >= MAX_PATH) return false;
  std::memcpy(path, search.directory, search.directory_length);
  std::memcpy(path + search.directory_length, name, length + 1);
  return true;
}

// The search a handle stands for; null, with the last error set, where it
// stands for none, as KERNEL32 answers such a handle.
Search* HeldSearch(HANDLE search) {
  if (search == nullptr || search == INVALID_HANDLE_VALUE) {
    ::SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return static_cast<Search*>(search);
}

}  // namespace

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* record) {
  win32::WidePath wide;
  if (!win32::ToWide(pattern, wide)) {
    ::SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  Search* search = NewSearch(pattern);
  if (search == nullptr) return INVALID_HANDLE_VALUE;
  return FirstOfSearch(search, wide, record);
}

// A search of `pattern` within the directory that the search lists: under
// Wine through its descriptor, which resolves to the directory itself
// wherever it is now; else (Windows, or a path through the descriptor that
// would not fit) by the directory part of the search's pattern. Nothing of
// the directory is opened for it: it has no entries to rename.
HANDLE FindFirstEntryA(HANDLE search, const char* pattern,
                       WIN32_FIND_DATAA* record) {
  Search* open_search = HeldSearch(search);
  if (open_search == nullptr) return INVALID_HANDLE_VALUE;
  char path[MAX_PATH];
  if (!JoinEntryPath(*open_search, pattern, std::strlen(pattern), path)) {
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return INVALID_HANDLE_VALUE;
  }
  win32::WidePath wide;
  win32::WidePath relative;
  if (!win32::ToWide(path, wide) || !win32::ToWide(pattern, relative)) {
    ::SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  if (open_search->listed.handle != INVALID_HANDLE_VALUE) {
    win32::PathThroughDescriptor(open_search->listed, relative, wide);
  }
  Search* lookup = NewSearchIn(*open_search);
  if (lookup == nullptr) return INVALID_HANDLE_VALUE;
  return FirstOfSearch(lookup, wide, record);
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* record) {
  Search* open_search = HeldSearch(search);
  if (open_search == nullptr) return 0;
  ::WIN32_FIND_DATAW native;
  const ::BOOL found = ::FindNextFileW(open_search->native, &native);
  if (found) ListEntry(*open_search, native, record);
  return found;
}

// Under Wine the name's Unix bytes, UTF-8 where Wine's locale is, which
// read back to the file as the native build's line does; on Windows the
// name in the code page, the default character for what it cannot carry.
DWORD GetWholeEntryNameA(HANDLE search, char* buffer, DWORD buffer_length) {
  const Search* open_search = HeldSearch(search);
  if (open_search == nullptr || open_search->cut_name[0] == L'\0' ||
      buffer_length == 0) {
    return 0;
  }
  buffer[0] = '\0';
  if (win32::UnderWine()) {
    win32::ToUnixNameBytes(open_search->cut_name, buffer, buffer_length);
  } else {
    win32::ToExactAnsi(open_search->cut_name, buffer, buffer_length);
  }
  return static_cast<DWORD>(std::strlen(buffer));
}

BOOL FindClose(HANDLE search) {
  Search* open_search = HeldSearch(search);
  if (open_search == nullptr) return 0;
  const ::BOOL closed = ::FindClose(open_search->native);
  open_search->native = INVALID_HANDLE_VALUE;
  DeleteSearch(open_search);
  return closed;
}

BOOL MoveEntryA(HANDLE search, const char* existing_name,
                const char* new_name) {
  Search* open_search = HeldSearch(search);
  if (open_search == nullptr) return 0;
  const std::size_t existing_length = code_page::EntryNameLength(existing_name);
  const std::size_t new_length = code_page::EntryNameLength(new_name);
  if (existing_length == code_page::kNoEntryName ||
      new_length == code_page::kNoEntryName) {
    ::SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  char existing_path[MAX_PATH];
  char new_path[MAX_PATH];
  if (!JoinEntryPath(*open_search, existing_name, existing_length,
                     existing_path) ||
      !JoinEntryPath(*open_search, new_name, new_length, new_path)) {
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  // A directory that could not be opened as the search began is none that
  // the search holds: nothing is renamed in it.
  if (open_search->listed.handle == INVALID_HANDLE_VALUE) {
    ::SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  return win32::MoveWithin(open_search->listed, open_search->held,
                           existing_path, new_path);
}

}  // namespace platform
