#include "text/cut_name.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_fixture.h"

namespace {

class CutNameTest : public FakeFixture {};

// The most that fits in a record of 260 bytes with the mark and the zero
// end, never half a character.
TEST_F(CutNameTest, CutsAtACharacterAndMarksTheCut) {
  struct CutCase {
    platform::UINT code_page;
    std::string name;
    std::string kept;
  };
  const std::string ah = "\xE3\x81\x82";  // あ in UTF-8
  std::string ahs;
  for (int i = 0; i < 90; ++i) ahs += ah;
  const CutCase cases[] = {
      {1252, std::string(300, 'L'), std::string(258, 'L')},
      // 932: a character of two bytes that would end at byte 259 goes.
      {932, "A" + std::string(300, '\x82'), "A" + std::string(256, '\x82')},
      {932, std::string(300, '\x82'), std::string(258, '\x82')},
      // UTF-8 is read byte by byte, but no cut falls inside a character.
      {65001, "A" + ahs, "A" + ahs.substr(0, 85 * 3)},
      {65001, ahs, ahs.substr(0, 86 * 3)},
      {1252, "A" + ahs, "A" + ahs.substr(0, 257)},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.code_page);
    UseCodePage(c.code_page);
    char field[260];
    code_page::CutName(c.name.c_str(), field, sizeof field,
                       c.code_page == 65001);
    EXPECT_EQ(std::string(field), c.kept + "?");
  }
}

}  // namespace
