// Every path that names one entry of the scanned directory: its old and new
// paths, its temporary path and the lookup of its case variants. Each is the
// directory prefix and a name, joined here alone, and each fits in a
// PathText (259 bytes and the zero end) or is not made at all.
#ifndef KESTRIN_RENAME_ENTRY_PATHS_H_
#define KESTRIN_RENAME_ENTRY_PATHS_H_

#include <cstddef>

#include "text/bounds.h"

// The directory that every entry's path begins with, measured once per scan.
struct DirectoryPrefix {
  const char* text;
  std::size_t length;
};

// The prefix and the `name_length` bytes of `name` in `path`. False, with
// `path` left empty, when they and the zero end do not fit.
[[nodiscard]] bool BuildEntryPath(const DirectoryPrefix& prefix,
                                  const char* name, std::size_t name_length,
                                  PathText& path);

// Whether the prefix, a name of `name_length` bytes and the zero end fit in
// a PathText.
[[nodiscard]] bool EntryPathFits(const DirectoryPrefix& prefix,
                                 std::size_t name_length);

// The old, new and temporary paths of the scan's entries. The prefix is
// written once, when the scan begins; each entry then writes its names
// after it.
struct EntryPaths {
  explicit EntryPaths(const DirectoryPrefix& prefix);
  PathText old_path;
  PathText new_path;
  PathText temporary_path;
};

// The path of `lowercase_name` with its first letter made a `?`: the one
// lookup that lists every entry whose name differs from it only in case.
// False where there is no such lookup: the path does not fit, the name has
// no letter, or it holds a wildcard already (on Win32 a `?` there stands for
// a character the code page cannot carry, so it finds more than itself).
[[nodiscard]] bool BuildCaseVariantPattern(const DirectoryPrefix& prefix,
                                           const char* lowercase_name,
                                           std::size_t name_length,
                                           PathText& pattern);

// The path of a third case form of the entry's name, neither its old name
// nor its new one: its first capital A to Z made small, or where that
// gives the new name, its first small letter a to z made capital. False
// where the name has no such form (`A`, `A.1`), holds a wildcard, or the
// path does not fit.
[[nodiscard]] bool BuildThirdCaseForm(const DirectoryPrefix& prefix,
                                      const char* name,
                                      const char* lowercase_name,
                                      std::size_t name_length, PathText& path);

// What makes a run's temporary names its own: the process id, read when the
// first one is made, and a count of the short ones.
struct TemporaryNaming {
  unsigned long process_id = 0;
  unsigned long short_names = 0;
};

// The path of the entry's temporary name: a name without capitals, which no
// scan renames and which POSIX and Wine keep hidden, that carries the name
// the file is to bear wherever that fits in 255 bytes and in the path, as
// ".kestrin-PID-NAME"; else ".kestrin-PID.N". It is written after the
// prefix that `temporary_path` holds already (EntryPaths' does). False when
// not even the short form fits, with the path as it was.
[[nodiscard]] bool WriteTemporaryName(TemporaryNaming& naming,
                                      const DirectoryPrefix& prefix,
                                      const char* lowercase_name,
                                      std::size_t name_length,
                                      PathText& temporary_path);

// Whether `name` has the form of a temporary name: ".kestrin-PID-NAME",
// with `carried` set to NAME, or ".kestrin-PID.N", with `carried` null.
bool IsTemporaryName(const char* name, const char** carried);

#endif  // KESTRIN_RENAME_ENTRY_PATHS_H_
