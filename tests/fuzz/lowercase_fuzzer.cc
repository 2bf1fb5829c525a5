// LowercaseName never changes a length, a byte outside A to Z, nor a lead
// byte and the trail byte after it, and lowers every other A to Z, telling
// whether it changed any; and the lowered name is the same as the name
// without regard to case.
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "text/code_page.h"
#include "text/new_name.h"

namespace {

bool LetterIsLeadByte() {
  for (int letter = 'A'; letter <= 'Z'; ++letter) {
    if (code_page::IsLeadByte(static_cast<unsigned char>(letter)) ||
        code_page::IsLeadByte(static_cast<unsigned char>(letter + 'a' - 'A'))) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::size_t used = ChooseLeadBytes(data, size);
  const std::string name = TextFrom(data + used, size - used, 259);
  std::string lowered = name;
  const bool changed = code_page::LowercaseName(&lowered[0]);
  FUZZ_CHECK(std::strlen(lowered.c_str()) == name.size());
  FUZZ_CHECK(changed == (lowered != name));
  // The lowering and the comparison read the name by one rule. Only where
  // no letter is a lead byte, as on every real page: elsewhere lowering a
  // letter can make a lead byte of it.
  if (!LetterIsLeadByte()) {
    FUZZ_CHECK(code_page::SameIgnoringCase(lowered.c_str(), name.c_str()));
  }

  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    // A lead byte stays with the trail byte after it; one that stands
    // alone is a byte like any other.
    if (code_page::IsLeadByte(byte) && i + 1 < name.size() &&
        code_page::IsTrailByte(static_cast<unsigned char>(name[i + 1]))) {
      FUZZ_CHECK(lowered[i] == name[i]);
      FUZZ_CHECK(lowered[i + 1] == name[i + 1]);
      ++i;
    } else if (byte >= 'A' && byte <= 'Z') {
      FUZZ_CHECK(lowered[i] == name[i] + ('a' - 'A'));
    } else {
      FUZZ_CHECK(lowered[i] == name[i]);
    }
  }
  return 0;
}
