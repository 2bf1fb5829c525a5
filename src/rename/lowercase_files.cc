#include "rename/lowercase_files.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "rename/case_change.h"
#include "rename/entry_names.h"
#include "rename/path_text.h"
#include "rename/report_lines.h"
#include "rename/search_pattern.h"
#include "text/code_page.h"
#include "text/new_name.h"
#include "text/temporary_name.h"

namespace {

// The line that says where a file is that did not get its new name alone.
void ReportWhereTheFileIs(CaseChangeResult result, const CaseChangeNames& names,
                          const char* temporary_name) {
  switch (result) {
    case CaseChangeResult::kLeftUnderTemporaryName:
      ReportLeftUnder(names.name, temporary_name);
      break;
    case CaseChangeResult::kUnderOldAndNewNames:
      ReportUnderTwoNames(names.name, names.name, names.lowercase_name);
      break;
    case CaseChangeResult::kUnderOldAndTemporaryNames:
      ReportUnderTwoNames(names.name, names.name, temporary_name);
      break;
    case CaseChangeResult::kUnderTemporaryAndNewNames:
      ReportUnderTwoNames(names.name, temporary_name, names.lowercase_name);
      break;
    case CaseChangeResult::kChanged:
    case CaseChangeResult::kNotChanged:
    case CaseChangeResult::kHeldByAnotherRun:
      break;
  }
}

// The case change and the lines that say where the file is where it did
// not get its new name alone; false then.
bool ChangeAndReport(CaseChangeRun& run, const CaseChangeNames& names) {
  PathText temporary_name;
  const CaseChangeResult result = ChangeCase(run, names, temporary_name);
  if (result == CaseChangeResult::kChanged ||
      result == CaseChangeResult::kHeldByAnotherRun) {
    return true;
  }
  ReportNotRenamed(names.name);
  ReportWhereTheFileIs(result, names, temporary_name);
  return false;
}

constexpr unsigned kNotPlainFile =
    platform::FILE_ATTRIBUTE_SYSTEM | platform::FILE_ATTRIBUTE_DIRECTORY;
constexpr unsigned kNotRenamable = platform::FILE_ATTRIBUTE_NOT_RENAMABLE;

// A file under a temporary name: a run ended by SIGKILL or a power cut
// left it, or another run is moving it now. It is never touched, since the
// run that made it may still be at work; the line says where it belongs.
// Returns false for a plain file under a temporary name that is still
// there, or that no lookup could show gone (a name that a rename of this
// run held for a moment is gone).
bool PassOverTemporaryName(platform::HANDLE search,
                           const platform::WIN32_FIND_DATAA& record,
                           std::size_t length, std::size_t name_room,
                           const char* carried) {
  // No run makes a name that no lookup can find, so one that none names
  // (the listing says so, it holds a separator, or the directory's path
  // leaves it no room) is not this run's, and the user is told of it too.
  const char* name = record.cFileName;
  const bool looked_up =
      (record.dwFileAttributes & kNotRenamable) == 0 &&
      code_page::AfterLastSeparator(name) == name && length <= name_room;
  if (looked_up && LookUpEntry(search, name) == Bearing::kGone) return true;
  ReportBetweenNames(name, carried);
  return false;
}

// A directory in the form of a temporary name: the stand-in's rename by a
// link moves an old name into one of its own, checks it and removes it,
// and removes the directory after. What a run ended by SIGKILL or a power
// cut left there is told, and never touched; an empty one is passed over.
// Returns false where it holds anything.
bool TellWhatIsAside(platform::HANDLE search, char separator,
                     const char* name, std::size_t length) {
  const char its_entries[] = {separator, '*', '\0'};
  PathText pattern;
  if (length + sizeof its_entries > sizeof pattern) return true;
  std::memcpy(pattern, name, length);
  std::memcpy(pattern + length, its_entries, sizeof its_entries);
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE aside =
      platform::FindFirstEntryA(search, pattern, &record);
  if (aside == platform::INVALID_HANDLE_VALUE) return true;
  bool empty = true;
  do {
    record.cFileName[sizeof record.cFileName - 1] = '\0';
    if (std::strcmp(record.cFileName, ".") == 0 ||
        std::strcmp(record.cFileName, "..") == 0) {
      continue;
    }
    char within[2 * sizeof(PathText)];
    static_cast<void>(std::snprintf(within, sizeof within, "%s%c%s", name,
                                    separator, record.cFileName));
    ReportBetweenNames(within, nullptr);
    empty = false;
  } while (platform::FindNextFileA(aside, &record));
  platform::FindClose(aside);
  return empty;
}

// What the scan's entries share of their directory: how many bytes its path
// leaves a name, and the separator that its path and the lines use.
struct ScannedDirectory {
  platform::HANDLE search;
  std::size_t name_room;
  char separator;
};

// Returns false when the entry needed a new name and did not get it.
bool LowercaseEntry(CaseChangeRun& run, const ScannedDirectory& directory,
                    const platform::WIN32_FIND_DATAA& record) {
  const char* entry_name = record.cFileName;
  const std::size_t length =
      PathTextLength(entry_name, sizeof record.cFileName);
  if (length == sizeof record.cFileName) return true;  // no name to act on

  // Deliberately unlike other hidden entries: a file under a temporary name
  // is missing from view under its own, and the user is told. That comes
  // first, whatever else is true of its name: one that no path names is
  // told too.
  const char* carried = nullptr;
  if ((record.dwFileAttributes & kNotPlainFile) == 0 &&
      text::IsTemporaryName(entry_name, &carried)) {
    return PassOverTemporaryName(directory.search, record, length,
                                 directory.name_room, carried);
  }
  if ((record.dwFileAttributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0 &&
      text::IsTemporaryName(entry_name, &carried) && carried == nullptr) {
    return TellWhatIsAside(directory.search, directory.separator, entry_name,
                           length);
  }
  if ((record.dwFileAttributes & kExcludedAttributes) != 0) return true;
  // Its name can never become a path, so it cannot get its new name; its
  // line says which file it is, by the whole name where the record holds
  // it cut: two names cut alike are still two files.
  if ((record.dwFileAttributes & kNotRenamable) != 0) {
    char whole_name[text::kWholeNameSize];
    const bool cut = platform::GetWholeEntryNameA(directory.search, whole_name,
                                                  sizeof whole_name) != 0;
    ReportNotRenamed(cut ? whole_name : entry_name);
    return false;
  }

  // Every name the search delivers fits in a PathText with its zero end.
  static_assert(sizeof(PathText) >= sizeof record.cFileName);
  PathText lowercase_name;
  std::memcpy(lowercase_name, entry_name, length + 1);
  if (!code_page::LowercaseName(lowercase_name)) return true;
  if (length > directory.name_room) {
    ReportNotRenamed(entry_name);
    return false;
  }
  const CaseChangeNames names{directory.search, entry_name, lowercase_name,
                              length, directory.name_room};
  // A signal waits from the file's first step until its lines are out, so
  // that no file is left between names, or under two, unsaid; it takes
  // effect once they are.
  platform::HoldTerminationRequests();
  const bool changed = ChangeAndReport(run, names);
  platform::ReleaseTerminationRequests();
  return changed;
}

// Whether a search that gave no entry failed at what it was given: nothing
// matches, or there is no such directory, or it cannot be opened or named.
// Any other failure is a read that broke off before the first match, and
// the files it did not reach are unseen, not absent.
bool NothingToSearch(platform::DWORD error) {
  switch (error) {
    case platform::ERROR_FILE_NOT_FOUND:
    case platform::ERROR_PATH_NOT_FOUND:
    case platform::ERROR_ACCESS_DENIED:
    case platform::ERROR_NO_MORE_FILES:
    case platform::ERROR_INVALID_NAME:
    case platform::ERROR_FILENAME_EXCED_RANGE:
    case platform::ERROR_BAD_PATHNAME:
    case platform::ERROR_DIRECTORY:
      return true;
    default:
      return false;
  }
}

}  // namespace

int LowercaseFiles(const char* file_spec) {
  PathText search_pattern;
  PathText directory_prefix;
  if (!ResolveSearchSpec(file_spec, search_pattern, directory_prefix)) {
    return kSearchNotBegun;
  }

  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE search =
      platform::FindFirstFileA(search_pattern, &record);
  if (search == platform::INVALID_HANDLE_VALUE) {
    if (NothingToSearch(platform::GetLastError())) return kSearchNotBegun;
    ReportScanBrokeOff(search_pattern);
    return kSomeFileNotRenamed;
  }

  // The directory's path is measured once, for the bound that it sets on
  // each name; no byte of it is read again.
  const std::size_t directory_length = std::strlen(directory_prefix);
  const ScannedDirectory directory{
      search, sizeof(PathText) - 1 - directory_length,
      directory_prefix[directory_length - 1]};
  CaseChangeRun run;
  bool every_file_renamed = true;
  do {
    if (!LowercaseEntry(run, directory, record)) {
      every_file_renamed = false;
    }
  } while (platform::FindNextFileA(search, &record));
  // The scan that breaks off leaves the files after it unseen.
  if (platform::GetLastError() != platform::ERROR_NO_MORE_FILES) {
    ReportScanBrokeOff(search_pattern);
    every_file_renamed = false;
  }
  platform::FindClose(search);
  return every_file_renamed ? kEveryFileRenamed : kSomeFileNotRenamed;
}
