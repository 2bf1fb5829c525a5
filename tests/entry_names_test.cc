// The other names that a run asks of the scan for one entry: the lookup of
// its case variants, a third case form, and its temporary name, which must
// fit where the directory's path leaves room.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fake_fixture.h"
#include "rename/case_change.h"
#include "rename/entry_names.h"

namespace {

class EntryNamesTest : public FakeFixture {};

// What a directory's path of `length` bytes leaves a name of its entries.
std::size_t RoomAfter(std::size_t length) {
  return platform::MAX_PATH - 1 - length;
}

// The lookup of the case variants has a `?` for the first letter of its own,
// and is not made where the name holds a wildcard or no letter.
TEST_F(EntryNamesTest, CaseVariantPatternMarksTheFirstLetter) {
  struct PatternCase {
    std::string name;
    std::string expected;  // empty: no lookup
  };
  const PatternCase cases[] = {
      {"a.txt", "?.txt"},
      {"1-b.txt", "1-?.txt"},
      {"123", ""},
      {"q?.txt", ""},
      {"s*.txt", ""},
      {std::string(255, 'n'), "?" + std::string(254, 'n')},
  };
  for (const PatternCase& c : cases) {
    SCOPED_TRACE(c.name);
    PathText pattern;
    ASSERT_EQ(BuildCaseVariantPattern(c.name.c_str(), c.name.size(), pattern),
              !c.expected.empty());
    if (!c.expected.empty()) {
      EXPECT_EQ(std::string(pattern), c.expected);
    }
  }
}

// The third case form is neither the old name nor the new one.
TEST_F(EntryNamesTest, ThirdCaseFormIsNeitherName) {
  struct FormCase {
    std::string name;
    std::string lowercase;
    std::string expected;  // empty: no such form
  };
  const FormCase cases[] = {
      {"README.TXT", "readme.txt", "rEADME.TXT"},
      {"Ab", "ab", "AB"},
      {"A", "a", ""},
      {"A.1", "a.1", ""},
      {"A?b", "a?b", ""},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    PathText form;
    ASSERT_EQ(BuildThirdCaseForm(c.name.c_str(), c.lowercase.c_str(),
                                 c.name.size(), form),
              !c.expected.empty());
    if (!c.expected.empty()) {
      EXPECT_EQ(std::string(form), c.expected);
    }
  }
}

// The temporary name carries the new one while the name fits in 255 bytes
// and the path in 259; past that a numbered short form, and past even that
// no temporary name at all.
TEST_F(EntryNamesTest, TemporaryNameCarriesTheNewNameWhereItFits) {
  struct NameCase {
    std::size_t directory_length;
    std::size_t name_length;
    std::string expected;  // empty: none fits
  };
  const std::string carried = ".kestrin-42-";
  const NameCase cases[] = {
      {8, 10, carried + std::string(10, 'n')},
      {3, 243, carried + std::string(243, 'n')},  // 255 bytes
      {3, 244, ".kestrin-42.1"},
      {200, 47, carried + std::string(47, 'n')},  // a path of 259 bytes
      {200, 48, ".kestrin-42.1"},
      {246, 48, ".kestrin-42.1"},
      {247, 48, ""},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.directory_length) + " and " +
                 std::to_string(c.name_length));
    const std::string lowercase(c.name_length, 'n');
    TemporaryNaming naming;
    PathText temporary_name = "as it was";
    ASSERT_EQ(WriteTemporaryName(naming, RoomAfter(c.directory_length),
                                 lowercase.c_str(), lowercase.size(),
                                 temporary_name),
              !c.expected.empty());
    EXPECT_EQ(std::string(temporary_name),
              c.expected.empty() ? "as it was" : c.expected);
    EXPECT_LE(std::strlen(temporary_name), RoomAfter(c.directory_length));
  }
}

TEST_F(EntryNamesTest, ShortTemporaryNamesAreNumberedWithinARun) {
  const std::string lowercase(250, 'n');
  const std::size_t room = RoomAfter(3);
  TemporaryNaming naming;
  PathText temporary_name;
  ASSERT_TRUE(WriteTemporaryName(naming, room, lowercase.c_str(),
                                 lowercase.size(), temporary_name));
  EXPECT_STREQ(temporary_name, ".kestrin-42.1");
  // Each is written whole over the one before: no byte of a longer one
  // is left after a shorter.
  const std::string carried(20, 'n');
  ASSERT_TRUE(WriteTemporaryName(naming, room, carried.c_str(),
                                 carried.size(), temporary_name));
  EXPECT_EQ(std::string(temporary_name), ".kestrin-42-" + carried);
  ASSERT_TRUE(WriteTemporaryName(naming, room, lowercase.c_str(),
                                 lowercase.size(), temporary_name));
  EXPECT_STREQ(temporary_name, ".kestrin-42.2");
}

}  // namespace
