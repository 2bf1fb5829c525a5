// ResolveSearchSpec over a fake full path: both buffers end within 260
// bytes, the prefix begins the pattern, and a failure leaves both empty.
#include <cstring>

#include "fake_platform.h"
#include "fuzz_input.h"
#include "rename/search_pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::size_t used = ChooseLeadBytes(data, size);
  // The argument as typed, then after a zero byte the full path made of it.
  const std::string spec = TextFrom(data + used, size - used, 600);
  const std::size_t rest = used + spec.size() + 1;
  const std::string full_path =
      rest < size ? TextFrom(data + rest, size - rest, 600) : "";
  Fake().full_paths[spec] = full_path;
  Fake().current_directory = full_path;
  Fake().full_path_fails = full_path.empty();

  PathText pattern;
  PathText prefix;
  std::memset(pattern, 'x', sizeof pattern);
  std::memset(prefix, 'x', sizeof prefix);
  const bool resolved = ResolveSearchSpec(spec.c_str(), pattern, prefix);
  FUZZ_CHECK(std::memchr(pattern, '\0', sizeof pattern) != nullptr);
  FUZZ_CHECK(std::memchr(prefix, '\0', sizeof prefix) != nullptr);
  if (!resolved) {
    FUZZ_CHECK(pattern[0] == '\0' && prefix[0] == '\0');
    return 0;
  }
  FUZZ_CHECK(std::strncmp(pattern, prefix, std::strlen(prefix)) == 0);
  FUZZ_CHECK(std::strlen(pattern) > std::strlen(prefix) ||
             std::strcmp(pattern, prefix) == 0);
  return 0;
}
