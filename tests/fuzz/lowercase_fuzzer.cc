// LowercaseAscii never changes a length, a byte outside A to Z, a lead byte
// or the trail byte after it, and lowers every other A to Z, the one after a
// lead byte included where the page takes no such trail byte.
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "rename/lowercase_files.h"
#include "text/code_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::size_t used = ChooseLeadBytes(data, size);
  const std::string name = TextFrom(data + used, size - used, 259);
  std::string lowered = name;
  LowercaseAscii(&lowered[0]);
  FUZZ_CHECK(std::strlen(lowered.c_str()) == name.size());

  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    // A lead byte stays, and so does a trail byte after it.
    if (code_page::IsLeadByte(byte)) {
      FUZZ_CHECK(lowered[i] == name[i]);
      if (i + 1 < name.size() &&
          code_page::IsTrailByte(static_cast<unsigned char>(name[i + 1]))) {
        FUZZ_CHECK(lowered[i + 1] == name[i + 1]);
        ++i;
      }
    } else if (byte >= 'A' && byte <= 'Z') {
      FUZZ_CHECK(lowered[i] == name[i] + ('a' - 'A'));
    } else {
      FUZZ_CHECK(lowered[i] == name[i]);
    }
  }
  return 0;
}
