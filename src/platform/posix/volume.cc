#include "platform/posix/volume.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// statfs's f_type of the file systems asked about.
constexpr long kFuse = 0x65735546;
constexpr long kKernelNtfs = 0x5346544E;   // ntfs3 and the old ntfs
constexpr long kKernelExfat = 0x2011BAB0;

// ntfs-3g and the kernel's ntfs3 show each entry's Windows attributes as
// this extended attribute, four bytes, the most significant first.
constexpr char kNtfsAttributes[] = "system.ntfs_attrib_be";

// The path of `name` in the directory open as `directory_fd`, through the
// descriptor, so that the entry asked about is the one listed.
bool PathThroughDescriptor(int directory_fd, const char* name,
                           char (&path)[4096]) {
  const int length = std::snprintf(path, sizeof path, "/proc/self/fd/%d/%s",
                                   directory_fd, name);
  return length > 0 && static_cast<std::size_t>(length) < sizeof path;
}

DWORD BigEndian(const unsigned char (&bytes)[4]) {
  return DWORD{bytes[0]} << 24 | DWORD{bytes[1]} << 16 |
         DWORD{bytes[2]} << 8 | DWORD{bytes[3]};
}

// Whether the line of /proc/self/mountinfo is that of a mount of `device`:
// its third field is the device's major and minor numbers.
bool IsMountOf(const char* line, dev_t device) {
  const char* field = line;
  for (int skipped = 0; skipped < 2 && field != nullptr; ++skipped) {
    field = std::strchr(field, ' ');
    if (field != nullptr) ++field;
  }
  if (field == nullptr) return false;
  char* end = nullptr;
  const unsigned long mount_major = std::strtoul(field, &end, 10);
  if (*end != ':') return false;
  const unsigned long mount_minor = std::strtoul(end + 1, &end, 10);
  return *end == ' ' && mount_major == major(device) &&
         mount_minor == minor(device);
}

// What the mount of `device` (its major and minor numbers) reads, as
// /proc/self/mountinfo names it: the source, after the " - " that ends the
// optional fields, and the type. A FUSE driver names its source as it
// likes (fusefat writes the word "fusefat"), and a name that is not an
// absolute path would be read from the current directory, a file of the
// user's: only a source that is an absolute path is given.
bool MountSource(dev_t device, char (&source)[4096], char (&type)[256]) {
  std::FILE* mounts = std::fopen("/proc/self/mountinfo", "re");
  if (mounts == nullptr) return false;
  char line[8192];
  bool found = false;
  bool line_begins = true;  // a line longer than the buffer comes in parts
  while (!found && std::fgets(line, sizeof line, mounts) != nullptr) {
    const bool whole_start = line_begins;
    line_begins = std::strchr(line, '\n') != nullptr;
    if (!whole_start || !IsMountOf(line, device)) continue;
    const char* rest = std::strstr(line, " - ");
    found = rest != nullptr &&
            std::sscanf(rest, " - %255s %4095s", type, source) == 2;
  }
  (void)std::fclose(mounts);
  return found && source[0] == '/';
}

// Whether the boot sector of `device`, a block device named by its absolute
// path, names exFAT. Nothing else is read.
bool BootSectorIsExfat(const char* device) {
  const int fd = open(device, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat status;
  char name[8];
  const bool read = fstat(fd, &status) == 0 && S_ISBLK(status.st_mode) &&
                    pread(fd, name, sizeof name, 3) == sizeof name;
  close(fd);
  return read && std::memcmp(name, "EXFAT   ", sizeof name) == 0;
}

}  // namespace

void Volume::Read(int directory_fd) {
  struct statfs status;
  type_ = fstatfs(directory_fd, &status) == 0 ? status.f_type : 0;
  exfat_ = -1;
  unsigned char bytes[4];
  keeps_attributes_ =
      (type_ == kFuse || type_ == kKernelNtfs) &&
      fgetxattr(directory_fd, kNtfsAttributes, bytes, sizeof bytes) ==
          sizeof bytes;
}

DWORD Volume::KeptAttributesOf(int directory_fd, const char* name) const {
  if (!keeps_attributes_) return 0;
  char path[4096];
  unsigned char bytes[4];
  if (!PathThroughDescriptor(directory_fd, name, path) ||
      lgetxattr(path, kNtfsAttributes, bytes, sizeof bytes) != sizeof bytes) {
    return 0;
  }
  return BigEndian(bytes) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

bool Volume::IsExfat(int directory_fd) const {
  if (exfat_ < 0) {
    bool exfat = type_ == kKernelExfat;
    struct stat status;
    char source[4096];
    char type[256];
    if (type_ == kFuse && fstat(directory_fd, &status) == 0 &&
        MountSource(status.st_dev, source, type)) {
      // The type names the file system where the driver says it
      // ("fuse.exfat"); a block device ("fuseblk") tells by its boot sector.
      exfat = std::strncmp(type, "fuse.exfat", 10) == 0 ||
              BootSectorIsExfat(source);
    }
    exfat_ = exfat ? 1 : 0;
  }
  return exfat_ == 1;
}

}  // namespace platform
