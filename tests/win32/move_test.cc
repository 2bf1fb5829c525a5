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
#include <vector>

#include "win32/call_recorder.h"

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
    // The layer holds a file that it renamed open, for a second step; a
    // rename of another entry lets go of it, so that it can be removed.
    platform::MoveFileA(At("missing").c_str(), At("gone").c_str());
    for (const char* name : {"FILE", "file", "A", "b"}) {
      ::DeleteFileA(At(name).c_str());
    }
    ::RemoveDirectoryA(dir_.c_str());
  }

  std::string At(const std::string& name) const { return dir_ + "\\" + name; }

  static std::wstring Wide(const std::string& path) {
    return {path.begin(), path.end()};  // ASCII alone
  }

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

// No Win32 name holds a wildcard or the default character: a path that
// holds one is refused before any file call, even one that Wine or NTFS
// would refuse in turn. A `?` in the head of `\\?\` is none.
TEST_F(Win32MoveTest, WildcardsAreRefusedBeforeAnyFileCall) {
  Create("FILE");
  const struct {
    const char* from;
    const char* to;
  } cases[] = {{"F*LE", "file"}, {"FILE", "fi*e"}, {"?ILE", "file"},
               {"FILE", "fil?"}};
  for (const char* head : {"", "\\\\?\\"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(head + std::string(c.from) + " to " + c.to);
      const CallRecorder recorder;
      ASSERT_TRUE(recorder.complete());
      EXPECT_FALSE(platform::MoveFileA((head + At(c.from)).c_str(),
                                       (head + At(c.to)).c_str()));
      EXPECT_EQ(platform::GetLastError(),
                static_cast<platform::DWORD>(ERROR_INVALID_NAME));
      EXPECT_EQ(recorder.functions(), std::vector<std::string>{});
    }
  }
  EXPECT_TRUE(Exists("FILE"));
}

// The calls that open or move an entry: the lookups of names, which look at
// what a new name finds, left out.
std::vector<RecordedCall> OpensAndMoves(const CallRecorder& recorder) {
  std::vector<RecordedCall> kept;
  for (const RecordedCall& call : recorder.calls()) {
    if (call.function != "GetFileAttributesW") kept.push_back(call);
  }
  return kept;
}

// A case-only rename goes by MoveFileW alone: no identity check and no
// rename of an open handle, so it works where the entry's final path cannot
// be read.
TEST_F(Win32MoveTest, CaseOnlyRenameGoesByMoveFile) {
  Create("FILE");
  const CallRecorder recorder;
  ASSERT_TRUE(recorder.complete());
  EXPECT_TRUE(platform::MoveFileA(At("FILE").c_str(), At("file").c_str()));
  const std::vector<RecordedCall> calls = OpensAndMoves(recorder);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].function, "MoveFileW");
  EXPECT_EQ(calls[0].path, Wide(At("FILE")));
}

// A rename to another name opens the entry itself, a link as the link
// (Wine opens both alike, so the flags tell), with the right to rename it,
// and renames that open handle.
TEST_F(Win32MoveTest, RenameToAnotherNameOpensTheEntryItself) {
  Create("A");
  const CallRecorder recorder;
  ASSERT_TRUE(recorder.complete());
  EXPECT_TRUE(platform::MoveFileA(At("A").c_str(), At("b").c_str()));
  const std::vector<RecordedCall> calls = OpensAndMoves(recorder);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].function, "CreateFileW");
  EXPECT_EQ(calls[0].path, Wide(At("A")));
  EXPECT_EQ(calls[0].access, static_cast<DWORD>(DELETE));
  const DWORD itself = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;
  EXPECT_EQ(calls[0].flags & itself, itself);
  EXPECT_EQ(calls.back().function, "SetFileInformationByHandle");
  for (const RecordedCall& call : calls) {
    EXPECT_NE(call.function, "MoveFileW");
    EXPECT_NE(call.function, "MoveFileExW");
  }
  EXPECT_TRUE(Exists("b"));
}

// Before a file leaves its name, that name in another case is looked up,
// but not as the name with A to Z lowered, the new name of a case change:
// FUSE keeps Wine's lookup of a name for a second, and on a file system that
// ignores case a lookup of the new name made then finds the file itself, so
// that the file's own step on to that name is refused as taken.
TEST_F(Win32MoveTest, OtherCaseLookIsNotOfTheNewName) {
  Create("FILE");
  const CallRecorder recorder;
  ASSERT_TRUE(recorder.complete());
  EXPECT_TRUE(platform::MoveFileA(At("FILE").c_str(), At("b").c_str()));
  const std::wstring prefix = Wide(At(""));
  bool other_case_looked_at = false;
  for (const RecordedCall& call : recorder.calls()) {
    if (call.function != "GetFileAttributesW") continue;
    EXPECT_NE(call.path, Wide(At("file")));
    EXPECT_NE(call.path, Wide(At("file")) + L"\\x");
    const std::wstring name = call.path.substr(prefix.size());
    other_case_looked_at =
        other_case_looked_at ||
        (call.path.compare(0, prefix.size(), prefix) == 0 &&
         name != L"FILE\\x" && _wcsicmp(name.c_str(), L"FILE\\x") == 0);
  }
  EXPECT_TRUE(other_case_looked_at);
  EXPECT_TRUE(Exists("b"));
}

}  // namespace
