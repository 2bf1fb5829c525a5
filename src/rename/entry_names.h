// The temporary names that a run gives the entries of the scanned
// directory (their forms are text/temporary_name.h's), and the lookup of
// one name there. Every name is asked of the scan, within the directory it
// opened; none is made into a path.
#ifndef KESTRIN_RENAME_ENTRY_NAMES_H_
#define KESTRIN_RENAME_ENTRY_NAMES_H_

#include <cstddef>

#include "platform/platform.h"
#include "text/bounds.h"

// What makes a run's temporary names its own: the process id, read when the
// first one is made, and a count of the short ones.
struct TemporaryNaming {
  unsigned long process_id = 0;
  unsigned long short_names = 0;
};

// The entry's temporary name: a name without capitals, which no scan
// renames and which POSIX and Wine keep hidden, that carries the name the
// file is to bear wherever that fits in 255 bytes and in `name_room` (the
// bytes that the directory's path leaves a name), as ".kestrin-PID-NAME";
// else ".kestrin-PID.N". False when not even the short form fits, with
// `temporary_name` as it was.
[[nodiscard]] bool WriteTemporaryName(TemporaryNaming& naming,
                                      std::size_t name_room,
                                      const char* lowercase_name,
                                      std::size_t name_length,
                                      PathText& temporary_name);

// Whether the entry `name` itself is among what a lookup of `name` in the
// directory that `search` reads finds. A POSIX name may hold a wildcard,
// and its lookup then lists every name that it matches, in the file
// system's order: the first need not be it.
bool EntryBearsName(platform::HANDLE search, const char* name);

// What a lookup of `name` in the directory that `search` reads tells of the
// entry itself: there, gone (the lookup found nothing of it, read to its
// end), or unknown (the lookup could not be made or broke off: no
// descriptor left, a read that failed), which is no sign that it is gone.
enum class Bearing { kBears, kGone, kUnknown };
Bearing LookUpEntry(platform::HANDLE search, const char* name);

// Whether a lookup's error says that it found nothing, as against one that
// could not be made.
bool FoundNothing(platform::DWORD error);

#endif  // KESTRIN_RENAME_ENTRY_NAMES_H_
