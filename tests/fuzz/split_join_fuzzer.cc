// SplitPathComponents and JoinPathComponents: every component ends within
// its buffer, and a path that lost nothing to a cut comes back whole.
#include <cstring>

#include "fuzz_input.h"
#include "rename/path_components.h"
#include "text/code_page.h"

namespace {

// The search is bounded by the buffer's size, where strlen would read on past a buffer without a
// zero end.
bool EndsWithin(const char* buffer, std::size_t size) {
  return std::memchr(buffer, '\0', size) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::size_t used = ChooseLeadBytes(data, size);
  const std::string path = TextFrom(data + used, size - used, 1000);

  DriveText drive;
  ComponentText directory;
  ComponentText name;
  ComponentText extension;
  // Filled with a byte that is not zero, so that a zero end found afterwards was written by the
  // split.
  std::memset(directory, 'x', sizeof directory);
  SplitPathComponents(path.c_str(), drive, directory, name, extension);
  FUZZ_CHECK(EndsWithin(drive, sizeof drive));
  FUZZ_CHECK(EndsWithin(directory, sizeof directory));
  FUZZ_CHECK(EndsWithin(name, sizeof name));
  FUZZ_CHECK(EndsWithin(extension, sizeof extension));

  // The lengths can be taken only now that each buffer is known to end. Their sum shows whether
  // anything was cut: for a path of 10 bytes, a sum of 9 means a byte was lost, so the joined text
  // is not compared.
  const std::size_t kept = std::strlen(drive) + std::strlen(directory) +
                           std::strlen(name) + std::strlen(extension);
  FUZZ_CHECK(kept <= path.size());
  char joined[kJoinedPathSize];
  JoinPathComponents(joined, drive, directory, name, extension);
  FUZZ_CHECK(std::strlen(joined) < sizeof joined);
  if (kept == path.size()) FUZZ_CHECK(path == joined);
  return 0;
}
