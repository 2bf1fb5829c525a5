// Each path of an entry is the directory prefix and a name, and is made
// only where it fits in 259 bytes and the zero end.
#include "rename/entry_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fake_fixture.h"

namespace {

class EntryPathsTest : public FakeFixture {};

DirectoryPrefix PrefixOf(const std::string& text) {
  return {text.c_str(), text.size()};
}

// A path of 259 bytes is made; one byte more and none is, and the buffer
// holds no part of it.
TEST_F(EntryPathsTest, EntryPathIsMadeUpToItsBoundAndNotPastIt) {
  struct BoundCase {
    std::size_t prefix_length;
    std::size_t name_length;
    bool fits;
  };
  const BoundCase cases[] = {
      {8, 5, true}, {8, 251, true}, {8, 252, false}, {259, 0, true},
      {259, 1, false}, {3, 255, true}, {4, 256, false},
  };
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.prefix_length) + " and " +
                 std::to_string(c.name_length));
    const std::string prefix(c.prefix_length, 'p');
    const std::string name = std::string(c.name_length, 'n') + "TAIL";
    PathText path;
    std::memset(path, 'x', sizeof path);
    ASSERT_EQ(BuildEntryPath(PrefixOf(prefix), name.c_str(), c.name_length,
                             path),
              c.fits);
    const std::string expected =
        c.fits ? prefix + name.substr(0, c.name_length) : "";
    EXPECT_EQ(std::string(path), expected);
  }
}

// The lookup of the case variants has a `?` for the first letter of its own,
// and is not made where the name holds a wildcard or no letter, or where the
// path does not fit.
TEST_F(EntryPathsTest, CaseVariantPatternMarksTheFirstLetter) {
  struct PatternCase {
    std::string name;
    std::size_t prefix_length;
    std::string expected;  // empty: no lookup
  };
  const PatternCase cases[] = {
      {"a.txt", 3, "?.txt"},
      {"1-b.txt", 3, "1-?.txt"},
      {"123", 3, ""},
      {"q?.txt", 3, ""},
      {"s*.txt", 3, ""},
      {std::string(200, 'n'), 59, "?" + std::string(199, 'n')},
      {std::string(200, 'n'), 60, ""},
  };
  for (const PatternCase& c : cases) {
    SCOPED_TRACE(c.name + " after " + std::to_string(c.prefix_length));
    const std::string prefix(c.prefix_length, 'p');
    PathText pattern;
    ASSERT_EQ(BuildCaseVariantPattern(PrefixOf(prefix), c.name.c_str(),
                                      c.name.size(), pattern),
              !c.expected.empty());
    if (!c.expected.empty()) {
      EXPECT_EQ(std::string(pattern), prefix + c.expected);
    }
  }
}

// The temporary name carries the new one while the name fits in 255 bytes
// and the path in 259; past that a numbered short form, and past even that
// no temporary name at all.
TEST_F(EntryPathsTest, TemporaryNameCarriesTheNewNameWhereItFits) {
  struct NameCase {
    std::size_t prefix_length;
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
    SCOPED_TRACE(std::to_string(c.prefix_length) + " and " +
                 std::to_string(c.name_length));
    const std::string prefix(c.prefix_length, 'p');
    const std::string lowercase(c.name_length, 'n');
    TemporaryNaming naming;
    EntryPaths paths(PrefixOf(prefix));
    ASSERT_EQ(WriteTemporaryName(naming, PrefixOf(prefix), lowercase.c_str(),
                                 lowercase.size(), paths.temporary_path),
              !c.expected.empty());
    // Where none fits, the prefix stays for the next entry's name.
    EXPECT_EQ(std::string(paths.temporary_path), prefix + c.expected);
    EXPECT_LT(std::string(paths.temporary_path).size(), platform::MAX_PATH);
  }
}

TEST_F(EntryPathsTest, ShortTemporaryNamesAreNumberedWithinARun) {
  const std::string lowercase(250, 'n');
  const std::string prefix = "D:\\";
  TemporaryNaming naming;
  EntryPaths paths(PrefixOf(prefix));
  ASSERT_TRUE(WriteTemporaryName(naming, PrefixOf(prefix), lowercase.c_str(),
                                 lowercase.size(), paths.temporary_path));
  EXPECT_STREQ(paths.temporary_path, "D:\\.kestrin-42.1");
  // Each is written whole over the one before: no byte of a longer one
  // is left after a shorter.
  const std::string carried(20, 'n');
  ASSERT_TRUE(WriteTemporaryName(naming, PrefixOf(prefix), carried.c_str(),
                                 carried.size(), paths.temporary_path));
  EXPECT_EQ(std::string(paths.temporary_path), "D:\\.kestrin-42-" + carried);
  ASSERT_TRUE(WriteTemporaryName(naming, PrefixOf(prefix), lowercase.c_str(),
                                 lowercase.size(), paths.temporary_path));
  EXPECT_STREQ(paths.temporary_path, "D:\\.kestrin-42.2");
}

}  // namespace
