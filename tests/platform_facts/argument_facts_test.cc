// What ArgumentIsExact gives for the one argument that the start-up handed
// over. It reads the process's own command line, so each row runs in a
// process of its own: CTest starts this program once a row, with the row's
// argument as its only one and the row's name in KESTRIN_ARGUMENT_ROW.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform_facts/scratch_directory.h"

namespace {

int g_argument_count = 0;
const char* g_argument = nullptr;

struct ArgumentRow {
  const char* name;
  bool exact_on_windows;  // under Wine too: code page 1252
  bool exact_natively;
  const char* why_natively;
};

constexpr char kBytesAsTyped[] =
    "POSIX hands over the bytes that were typed: nothing converts them, so "
    "the argument is always the exact one";

const ArgumentRow kArgumentRows[] = {
    {"ascii", true, true, ""},
    // Typed as ＦＵＬＬ.TXT: code page 1252 carries it only as its
    // look-alike FULL.TXT, which names another file.
    {"fullwidth", false, true, kBytesAsTyped},
    // Typed as 一.TXT: code page 1252 has neither it nor a look-alike, and
    // the start-up puts the default character `?` in its place.
    {"no-best-fit", false, true, kBytesAsTyped},
};

const ArgumentRow* RowNamed(const char* name) {
  for (const ArgumentRow& row : kArgumentRows) {
    if (name != nullptr && std::strcmp(row.name, name) == 0) return &row;
  }
  return nullptr;
}

TEST(ArgumentFacts, ArgumentIsExact) {
  const ArgumentRow* row = RowNamed(std::getenv("KESTRIN_ARGUMENT_ROW"));
  ASSERT_NE(row, nullptr) << "KESTRIN_ARGUMENT_ROW names no row";
  ASSERT_EQ(g_argument_count, 2) << "a row runs with one argument";
  SCOPED_TRACE(row->name);
  const bool natively = ThisBuild() == Build::kPosixStandIn;
  const bool expected = natively ? row->exact_natively : row->exact_on_windows;
  EXPECT_EQ(platform::ArgumentIsExact(g_argument) != 0, expected)
      << (natively ? row->why_natively : "");
}

}  // namespace

int main(int argc, char** argv) {
  g_argument_count = argc;
  g_argument = argc == 2 ? argv[1] : nullptr;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
