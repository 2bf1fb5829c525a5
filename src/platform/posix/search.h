// One open search of the stand-in: what it holds from its first call to its
// last, and the steps that read its directory for it.
#ifndef KESTRIN_PLATFORM_POSIX_SEARCH_H_
#define KESTRIN_PLATFORM_POSIX_SEARCH_H_

#include <dirent.h>
#include <sys/types.h>

#include "platform/platform.h"
#include "platform/posix/find.h"
#include "platform/posix/native_path.h"
#include "platform/posix/volume.h"
#include "platform/posix/wildcard.h"

namespace platform {

// A search owns the descriptor of its directory, opened once when it
// begins, and every lookup and rename of one of its entries goes through
// it. A lookup, a search of the scan's own directory made while the scan
// is open, owns none: it goes through the scan's, and reads the directory
// through one of its own only where no exact name answers it.
struct Search {
  DIR* entries;      // null for a lookup that has not read the directory
  int directory_fd;  // what every call for an entry of this search uses
  bool in_use;
  bool exhausted;  // a pattern without wildcards has had its one entry
  bool lookup;
  bool by_name;  // an exact name, compared whole, never read as a pattern
  DirectoryName directory;
  DirectoryFacts facts;  // what the renames of its entries learn
  char pattern[MAX_PATH];
  WildcardPattern matcher;  // the pattern, read once for every entry
  Volume volume;            // what its file system keeps, asked once
};

// What the listing delivers of an entry (entry_record.cc): the type of a
// directory entry's d_type, 0 where it tells none.
mode_t TypeOfDirectoryEntry(unsigned char type);

// The type of what a link or an entry of unknown type leads to. A dangling
// link is a plain file: the rename moves the link itself.
mode_t TypeFollowingLinks(int directory_fd, const char* name);

// A file that its name does not hide may be hidden or system where the
// file system keeps Windows' attributes.
DWORD AttributesOf(const Search& search, const char* name, mode_t type);

// Every name is delivered. One that no path of the program can name (it
// holds a backslash, which the paths read as a separator, or it does not fit
// the record) is marked as not renamable where it needs a new name.
void Deliver(const char* name, DWORD attributes, WIN32_FIND_DATAA* record);

// The next entry of the directory that the search matches, delivered
// (directory_reading.cc); false with the last error set, ERROR_NO_MORE_FILES
// at the end.
bool NextMatch(Search& search, WIN32_FIND_DATAA* record);

// A pattern without wildcards finds one entry, as on Win32: the entry of
// exactly that name when there is one, else the first that matches it
// without regard to case (one_entry.cc).
bool FindOneEntry(Search& search, WIN32_FIND_DATAA* record);

}  // namespace platform

#endif  // KESTRIN_PLATFORM_POSIX_SEARCH_H_
