/*
 * Runs directory searches and sorts the names they list by comparing them whole with an entry's
 * old and new name. ListCaseVariants fills a Listing through List, and two predicates draw a
 * verdict from it only where the search was read to its end. SearchShowsCaseIgnored joins one
 * lookup of a third case form with such a listing. Nothing is kept between calls, and each search
 * handle is closed by the function that opened it.
 */
#include "rename/twin_check.h"

#include <cstring>

#include "platform/platform.h"

namespace {

// Asked only after both exact comparisons have failed, so the entry itself is not counted as its
// own twin. An empty alias is never compared.
bool IsTwin(platform::WIN32_FIND_DATAA& record, const char* new_name) {
  record.cAlternateFileName[sizeof record.cAlternateFileName - 1] = '\0';
  return platform::IsSameFileName(record.cFileName, new_name) ||
         (record.cAlternateFileName[0] != '\0' &&
          platform::IsSameFileName(record.cAlternateFileName, new_name));
}

// A search that does not open leaves every flag false, read_to_end too, so neither predicate takes
// a failure for an empty directory.
Listing List(const char* path, const CaseChangeNames& names) {
  Listing listing;
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE search = platform::FindFirstFileA(path, &record);
  if (search == platform::INVALID_HANDLE_VALUE) return listing;
  do {
    record.cFileName[sizeof record.cFileName - 1] = '\0';
    if (std::strcmp(record.cFileName, names.name) == 0) {
      listing.old_name = true;
    } else if (std::strcmp(record.cFileName, names.lowercase_name) == 0) {
      listing.new_name = true;
    } else if (IsTwin(record, names.lowercase_name)) {
      listing.twin = true;
    }
  } while (platform::FindNextFileA(search, &record));
  // A false from FindNextFileA means either the end or a failure, and only the last error tells
  // which. It is read before FindClose, which may change it.
  listing.read_to_end =
      platform::GetLastError() == platform::ERROR_NO_MORE_FILES;
  platform::FindClose(search);
  return listing;
}

bool FoundNothing(platform::DWORD error) {
  return error == platform::ERROR_FILE_NOT_FOUND ||
         error == platform::ERROR_PATH_NOT_FOUND ||
         error == platform::ERROR_NO_MORE_FILES;
}

}  // namespace

bool EntryBearsName(const char* path, const char* name) {
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE search = platform::FindFirstFileA(path, &record);
  if (search == platform::INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    record.cFileName[sizeof record.cFileName - 1] = '\0';
    // A read that breaks off gives false, just as an absent name does.
    found = std::strcmp(record.cFileName, name) == 0;
  } while (!found && platform::FindNextFileA(search, &record));
  platform::FindClose(search);
  return found;
}

TwoNames FirstOfTheTwoNames(const CaseChangeNames& names) {
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE search =
      platform::FindFirstFileA(names.new_path, &record);
  if (search == platform::INVALID_HANDLE_VALUE) {
    return FoundNothing(platform::GetLastError()) ? TwoNames::kNeither
                                                  : TwoNames::kUnknown;
  }
  TwoNames first = TwoNames::kNeither;
  do {
    record.cFileName[sizeof record.cFileName - 1] = '\0';
    if (std::strcmp(record.cFileName, names.lowercase_name) == 0) {
      first = TwoNames::kNewName;
    } else if (std::strcmp(record.cFileName, names.name) == 0) {
      first = TwoNames::kOldName;
    }
  } while (first == TwoNames::kNeither &&
           platform::FindNextFileA(search, &record));
  // Still kNeither here means that FindNextFileA ended the loop, so the last error is its own.
  // After a match the error says nothing about this search and is not read.
  if (first == TwoNames::kNeither &&
      !FoundNothing(platform::GetLastError())) {
    first = TwoNames::kUnknown;
  }
  platform::FindClose(search);
  return first;
}

bool OnlyItselfBearsTheName(const Listing& listing) {
  // For `A.TXT` to become `a.txt`, a full listing of `A.TXT` alone passes; a separate `a.txt`
  // beside it sets new_name and fails.
  return listing.read_to_end && listing.old_name && !listing.new_name &&
         !listing.twin;
}

bool BearsTheNewNameAlready(const Listing& listing) {
  return listing.read_to_end && listing.new_name && !listing.old_name;
}

bool ListCaseVariants(const CaseChangeNames& names, Listing& listing) {
  PathText pattern;
  if (!BuildCaseVariantPattern(names.prefix, names.lowercase_name,
                               names.name_length, pattern)) {
    return false;
  }
  // The whole Listing is replaced, so no flag of an earlier search survives; on false it is left
  // as it was.
  listing = List(pattern, names);
  return true;
}

bool SearchShowsCaseIgnored(const CaseChangeNames& names) {
  PathText path;
  if (platform::SearchNamesEntriesAsHeld() ||
      !BuildThirdCaseForm(names.prefix, names.name, names.lowercase_name,
                          names.name_length, path) ||
      !EntryBearsName(path, path + names.prefix.length)) {
    return false;
  }
  Listing variants;
  return ListCaseVariants(names, variants) && OnlyItselfBearsTheName(variants);
}
