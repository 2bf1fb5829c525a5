// What the stand-in asks of the file system that holds a directory, each
// question only where the answer can matter, so that a file system that
// keeps nothing of Windows' costs nothing more.
#ifndef KESTRIN_PLATFORM_POSIX_VOLUME_H_
#define KESTRIN_PLATFORM_POSIX_VOLUME_H_

#include "platform/platform.h"

namespace platform {

// One search's view of its directory's file system.
// cppcheck-suppress noConstructor
class Volume {
 public:
  // Told as a search opens `directory_fd`: one statfs, and where the file
  // system is one that may keep Windows' attributes (ntfs-3g through FUSE,
  // the kernel's NTFS), one look at the directory's own.
  void Read(int directory_fd);

  // FILE_ATTRIBUTE_HIDDEN and FILE_ATTRIBUTE_SYSTEM as the file system
  // keeps them for the entry `name` of the directory; 0 where it keeps
  // none.
  [[nodiscard]] DWORD KeptAttributesOf(int directory_fd,
                                       const char* name) const;

  // Whether the file system is known to be exFAT: the kernel's, or a FUSE
  // driver's over a device whose boot sector says so (where it can be
  // read). Asked once, when first needed.
  [[nodiscard]] bool IsExfat(int directory_fd) const;

 private:
  // No initializers, so that a search in static storage needs no
  // constructor; Read sets them all.
  long type_;
  bool keeps_attributes_;
  mutable signed char exfat_;  // -1 until asked
};

}  // namespace platform

#endif  // KESTRIN_PLATFORM_POSIX_VOLUME_H_
