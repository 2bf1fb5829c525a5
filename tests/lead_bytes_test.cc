/*
 * Checks which bytes count as lead bytes after InitLeadBytes, by asking IsLeadByte about all 256
 * values and comparing the answers with a map built from the expected ranges. One test covers the
 * code pages known without a platform call, the other the ranges that GetCPInfo reports. Each case
 * resets the fake and scripts it before InitLeadBytes runs.
 */
#include "rename/lead_bytes.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_fixture.h"

namespace {

// Which of the bytes 0x80 to 0xFF are lead bytes, as a string of 0 and 1.
std::string LeadByteMap() {
  std::string map;
  for (int byte = 0; byte < 256; ++byte) map += IsLeadByte(byte) ? '1' : '0';
  return map;
}

std::string MapOfRanges(std::initializer_list<std::pair<int, int>> ranges) {
  std::string map(256, '0');
  for (const auto& range : ranges) {
    // Both ends belong to the range: 0xA0 to 0xA0 marks one byte, and 1 to 5 gives the same map as
    // five pairs of one byte each.
    for (int byte = range.first; byte <= range.second; ++byte) map[byte] = '1';
  }
  return map;
}

class LeadBytesTest : public FakeFixture {};

TEST_F(LeadBytesTest, BuiltInCodePagesAskNothing) {
  struct BuiltIn {
    platform::UINT code_page;
    std::string map;
  };
  const BuiltIn cases[] = {
      {932, MapOfRanges({{0x81, 0x9F}, {0xE0, 0xFC}})},
      {936, MapOfRanges({{0x81, 0xFE}})},
      {949, MapOfRanges({{0x81, 0xFE}})},
      {950, MapOfRanges({{0x81, 0xFE}})},
      {1361, MapOfRanges({{0x81, 0xD3}, {0xD8, 0xDE}, {0xE0, 0xF9}})},
  };
  for (const BuiltIn& c : cases) {
    SCOPED_TRACE(c.code_page);
    ResetFake();
    Fake().code_page = c.code_page;
    // With the call made to fail, a right map cannot have come from the platform.
    Fake().code_page_info_fails = true;
    InitLeadBytes();
    EXPECT_EQ(LeadByteMap(), c.map);
    EXPECT_TRUE(Fake().calls.empty());
  }
}

TEST_F(LeadBytesTest, OtherCodePagesAskThePlatform) {
  struct Reported {
    const char* why;
    platform::CPINFO info;
    bool fails;
    std::string map;
  };
  // The single-byte and the failing case still script the range 0x81 to 0x82, so an empty map
  // shows that the size or the failure decided. The last case has six pairs and no zero pair to
  // end the list.
  const Reported cases[] = {
      {"two ranges", {2, {}, {0x81, 0x82, 0xA0, 0xA1}}, false,
       MapOfRanges({{0x81, 0x82}, {0xA0, 0xA1}})},
      {"single-byte", {1, {}, {0x81, 0x82}}, false, MapOfRanges({})},
      {"the call fails", {2, {}, {0x81, 0x82}}, true, MapOfRanges({})},
      {"a reversed pair marks nothing", {2, {}, {0x90, 0x85, 0xA0, 0xA0}},
       false, MapOfRanges({{0xA0, 0xA0}})},
      {"a zero byte ends the list", {2, {}, {0x81, 0x81, 0x90, 0x00, 0xA0, 0xA0}},
       false, MapOfRanges({{0x81, 0x81}})},
      {"six ranges, the last to 0xFF",
       {4, {}, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 0xF0, 0xFF}}, false,
       MapOfRanges({{1, 5}, {0xF0, 0xFF}})},
  };
  for (const Reported& c : cases) {
    SCOPED_TRACE(c.why);
    ResetFake();
    Fake().code_page = 20000;
    Fake().code_page_info = c.info;
    Fake().code_page_info_fails = c.fails;
    InitLeadBytes();
    EXPECT_EQ(LeadByteMap(), c.map);
    // Compared after the map was read: one call in the log means that the 256 questions did not
    // ask the platform again.
    EXPECT_EQ(Fake().calls, std::vector<std::string>{"GetCPInfo 20000"});
  }
}

}  // namespace
