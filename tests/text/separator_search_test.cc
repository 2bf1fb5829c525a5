// The directory part of a path ends where a walk through its characters
// from the first finds the last separator: whatever shorter way the search
// takes, it gives that answer for every path.
#include <gtest/gtest.h>

#include <string>

#include "fake_fixture.h"
#include "text/code_page.h"

namespace {

// The one rule, read from the first character on.
const char* AfterLastSeparatorByWalk(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; p += code_page::CharacterBytes(p)) {
    if (code_page::CharacterBytes(p) == 1 && code_page::IsSeparator(*p)) {
      name = p + 1;
    }
  }
  return name;
}

// Every path of up to `length` bytes drawn from `bytes`, each checked.
void CheckEveryPath(const std::string& bytes, std::size_t length) {
  std::string path;
  std::size_t mismatches = 0;
  const auto check = [&](const auto& self) -> void {
    const char* text = path.c_str();
    if (code_page::AfterLastSeparator(text) != AfterLastSeparatorByWalk(text) &&
        ++mismatches <= 5) {
      ADD_FAILURE() << "path of bytes " << testing::PrintToString(path);
    }
    if (path.size() == length) return;
    for (const char byte : bytes) {
      path.push_back(byte);
      self(self);
      path.pop_back();
    }
  };
  check(check);
  EXPECT_EQ(mismatches, 0u);
}

class SeparatorSearchTest : public FakeFixture {};

// Both separators, lead bytes, trail bytes of some pages and not of others
// (0x31 of 1361 alone, 0x40 of all but 949), and a byte that is neither.
const std::string kBytes = "/\\a\x31\x40\x81\x95\xFE";

TEST_F(SeparatorSearchTest, EveryKnownPageAgreesWithTheWalk) {
  for (const platform::UINT page : {1252u, 65001u, 932u, 936u, 949u, 950u,
                                    1361u}) {
    SCOPED_TRACE(page);
    UseCodePage(page);
    CheckEveryPath(kBytes, 5);
  }
}

// A page that only the platform knows may list any byte as a lead byte:
// the slash and the backslash too, and then either begins a character.
TEST_F(SeparatorSearchTest, PagesThatLeadWithSeparatorsAgreeWithTheWalk) {
  const text::Byte separators_lead[text::kMaxLeadBytes] = {0x2F, 0x2F, 0x5C,
                                                           0x5C, 0x81, 0xFE};
  const text::Byte backslash_leads[text::kMaxLeadBytes] = {0x5C, 0x5C, 0x81,
                                                           0x9F};
  for (const text::Byte* reported : {separators_lead, backslash_leads}) {
    code_page::SetUp(20127, reported);
    ASSERT_TRUE(code_page::IsLeadByte('\\'));
    CheckEveryPath(kBytes, 5);
  }
}

}  // namespace
