// What the open searches share with the rest of the POSIX stand-in: the
// directory that each reads, held open from its first call to its last,
// and what the renames of its entries learn there.
#ifndef KESTRIN_PLATFORM_POSIX_FIND_H_
#define KESTRIN_PLATFORM_POSIX_FIND_H_

#include <cstddef>

#include "platform/platform.h"

namespace platform {

// What the renames in one directory have learnt of its file system, each
// fact once: on fusefat each refused call costs a round trip to the driver.
// A no-replace flag refused as EINVAL is asked again at every rename, since
// that refusal is the kernel's check that the new name is free; a call that
// the kernel lacks (ENOSYS), or that the platform refuses whatever it is
// asked (EPERM), is not. Links refused by the platform are a fact of it; a
// link refused for one file is that file's alone, and is not kept here.
struct DirectoryFacts {
  bool no_replace_missing = false;
  bool links_refused = false;
};

// A directory held open for the calls on its entries: its descriptor, and
// what they have learnt there. It lives as long as what holds it.
struct HeldDirectory {
  int fd;                 // -1 where no directory is held
  DirectoryFacts* facts;  // null where none is held
};

// Whether the directory that `search` reads (a lookup's, that of the
// search it was asked of) is on exFAT, as far as the file system tells;
// false for a handle that is no open search.
bool SearchIsOnExfat(HANDLE search);

// The directory that an open search reads, for the renames of its entries
// by name: the descriptor it opened, with what renames learn there (a
// lookup's are the scan's), and how many bytes an entry's full path holds
// before its name. A handle that is no open search holds no directory.
struct SearchedDirectory {
  HeldDirectory held;
  std::size_t path_before_name;
};
SearchedDirectory DirectoryOfSearch(HANDLE search);

}  // namespace platform

#endif  // KESTRIN_PLATFORM_POSIX_FIND_H_
