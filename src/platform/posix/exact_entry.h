// An entry of an open directory told by its exact name, with lookups of
// names alone: no pattern reads the name, and no descriptor is opened. The
// stand-in's one place that tells, for a name that a listing gave, whether
// the entry bears exactly that name, on a file system that keeps case or
// one that ignores it.
#ifndef KESTRIN_PLATFORM_POSIX_EXACT_ENTRY_H_
#define KESTRIN_PLATFORM_POSIX_EXACT_ENTRY_H_

#include <sys/stat.h>

namespace platform {

// Whether some entry of `directory_fd` answers to `name`, in this case or
// in another where the file system ignores case. Links are not followed.
bool SomeEntryBears(int directory_fd, const char* name);

// Whether `name` itself is an entry of exactly that name, with its status
// (links not followed) in `status`. False where the lookups cannot tell:
// then the directory must be read.
bool BearsExactly(int directory_fd, const char* name, struct stat* status);

}  // namespace platform

#endif  // KESTRIN_PLATFORM_POSIX_EXACT_ENTRY_H_
