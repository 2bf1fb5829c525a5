// The Win32 layer itself, run under Wine: what it refuses before any file
// call, and what it lets through.
//
// This header goes first: <windows.h> defines MAX_PATH and the error names
// as macros, which would rewrite its constants. Past it, they are Win32's.
// clang-format off
#include "platform/platform.h"

#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <string>

namespace {

class Win32MoveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char base[MAX_PATH];
    ASSERT_NE(::GetTempPathA(sizeof base, base), 0u);
    dir_ = std::string(base) + "kestrin-win32-" +
           std::to_string(::GetCurrentProcessId());
    ASSERT_TRUE(::CreateDirectoryA(dir_.c_str(), nullptr));
  }

  void TearDown() override {
    for (const char* name : {"FILE", "file", "A", "b"}) {
      ::DeleteFileA(At(name).c_str());
    }
    ::RemoveDirectoryA(dir_.c_str());
  }

  std::string At(const std::string& name) const { return dir_ + "\\" + name; }

  void Create(const std::string& name) const {
    const HANDLE file = ::CreateFileA(At(name).c_str(), GENERIC_WRITE, 0,
                                      nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
    ::CloseHandle(file);
  }

  bool Exists(const std::string& name) const {
    return ::GetFileAttributesA(At(name).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  std::string dir_;
};

// Win32 path parsing drops a trailing dot or blank, so such a path names
// FILE, another entry: the rename is refused before it is tried.
TEST_F(Win32MoveTest, NamesEndingInDotOrBlankAreRefused) {
  Create("FILE");
  const struct {
    const char* from;
    const char* to;
  } cases[] = {{"FILE.", "file."},
               {"FILE ", "file "},
               {"FILE", "file."},
               {"FILE.", "other"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    EXPECT_FALSE(platform::MoveFileA(At(c.from).c_str(), At(c.to).c_str()));
    EXPECT_EQ(platform::GetLastError(),
              static_cast<platform::DWORD>(ERROR_INVALID_NAME));
    EXPECT_TRUE(Exists("FILE"));
  }
}

// A plain file opens as itself, so a rename to another name goes through.
TEST_F(Win32MoveTest, PlainFileIsRenamedToAnotherName) {
  Create("A");
  EXPECT_TRUE(platform::MoveFileA(At("A").c_str(), At("b").c_str()));
  EXPECT_TRUE(Exists("b"));
  EXPECT_FALSE(platform::MoveFileA(At("missing").c_str(), At("c").c_str()));
}

}  // namespace
