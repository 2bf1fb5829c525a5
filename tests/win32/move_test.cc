// The Win32 layer itself, run under Wine: what it refuses before any file
// call, and what it lets through.
//
// This header goes first: <windows.h> defines MAX_PATH and the error names
// as macros, which would rewrite its constants. Past it, they are Win32's.
// clang-format off
#include "platform/platform.h"
#include "platform/win32/move_by_paths.h"

#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/code_page.h"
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
    // A search holds the file that it renamed open, for a second step, and
    // its directory: closed, it lets go of both.
    CloseSearch();
    for (const std::string& dir : {dir_, Moved()}) {
      for (const char* name : {"FILE", "file", "A", "b", "c", "done"}) {
        ::DeleteFileA((dir + "\\" + name).c_str());
      }
      ::RemoveDirectoryA(dir.c_str());
    }
  }

  // Where the directory goes when another process moves it away.
  std::string Moved() const { return dir_ + "-moved"; }

  std::string At(const std::string& name) const { return dir_ + "\\" + name; }

  // A search of the directory, which the steps of a rename by names go
  // through, as the program's do.
  void OpenSearch() {
    CloseSearch();
    platform::WIN32_FIND_DATAA record;
    search_ = platform::FindFirstFileA(At("*").c_str(), &record);
    ASSERT_NE(search_, INVALID_HANDLE_VALUE);
  }

  // A search whose directory's own paths, which are found at its first
  // rename, are known: a recording from then on shows the steps alone.
  void OpenSearchWithItsPaths() {
    OpenSearch();
    Step("missing", "gone");
  }

  void CloseSearch() {
    if (search_ != INVALID_HANDLE_VALUE) platform::FindClose(search_);
    search_ = INVALID_HANDLE_VALUE;
  }

  bool Step(const char* from, const char* to) const {
    return platform::MoveEntryA(search_, from, to) != 0;
  }

  static std::wstring Wide(const std::string& path) {
    return {path.begin(), path.end()};  // ASCII alone
  }

  void Create(const std::string& name, const std::string& text = "") const {
    const HANDLE file = ::CreateFileA(At(name).c_str(), GENERIC_WRITE, 0,
                                      nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
    DWORD written = 0;
    EXPECT_TRUE(::WriteFile(file, text.data(), static_cast<DWORD>(text.size()),
                            &written, nullptr));
    ::CloseHandle(file);
  }

  // What the file at `path` holds; "(none)" where no file is there.
  static std::string Contents(const std::string& path) {
    const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(none)";
    char text[64];
    DWORD read = 0;
    ::ReadFile(file, text, sizeof text, &read, nullptr);
    ::CloseHandle(file);
    return std::string(text, read);
  }

  bool Exists(const std::string& name) const {
    return ::GetFileAttributesA(At(name).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  // The directory moved away by another process, and a new one made at
  // its path that holds `names`, each holding "new".
  void ReplaceDirectory(const std::vector<std::string>& names) const;

  std::string dir_;
  platform::HANDLE search_ = INVALID_HANDLE_VALUE;
};

// Win32 path parsing drops a trailing dot or blank, so such a path names
// FILE, another entry: the rename is refused before any file call, a blank
// as a dot. Under Wine a later call would refuse it too, so the recording
// tells; on Windows the path would reach FILE.
TEST_F(Win32MoveTest, NamesEndingInDotOrBlankAreRefused) {
  Create("FILE");
  const struct {
    const char* from;
    const char* to;
  } cases[] = {{"FILE.", "file."}, {"FILE ", "file "}, {"FILE", "file."},
               {"FILE", "file "},  {"FILE.", "other"}, {"FILE ", "other"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    const CallRecorder recorder;
    ASSERT_TRUE(recorder.complete());
    EXPECT_FALSE(platform::MoveFileA(At(c.from).c_str(), At(c.to).c_str()));
    EXPECT_EQ(platform::GetLastError(),
              static_cast<platform::DWORD>(ERROR_INVALID_NAME));
    EXPECT_EQ(recorder.functions(), std::vector<std::string>{});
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

// Under a double-byte code page a case-only rename is told by characters:
// ＝ is 81 81, whose second byte is a lead byte too, so ＝A becomes ＝a, a
// change of case alone, which goes by MoveFileW as every case change does.
// Read from the wrong byte, 81 41 would be one character, and the two
// names would go the way of a rename to another name. ア (83 41) to ヂ
// (83 61) is one. Run under 932 by the test win32_layer_932.
TEST_F(Win32MoveTest, UnderCodePage932ACaseChangeIsToldByCharacters) {
  if (::GetACP() != 932) GTEST_SKIP() << "needs code page 932";
  code_page::SetUp(932, nullptr);
  const struct {
    const char* from;
    const char* to;
    const char* first_call;
  } cases[] = {{"\x81\x81" "A", "\x81\x81" "a", "MoveFileW"},
               {"X\x81\x81" "A", "x\x81\x81" "a", "MoveFileW"},
               {"\x83\x41", "\x83\x61", "CreateFileW"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    Create(c.from);
    OpenSearchWithItsPaths();
    const CallRecorder recorder;
    ASSERT_TRUE(recorder.complete());
    EXPECT_TRUE(Step(c.from, c.to));
    const std::vector<RecordedCall> calls = OpensAndMoves(recorder);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].function, c.first_call);
    // Let go of a held file, then remove what the case made.
    CloseSearch();
    EXPECT_TRUE(::DeleteFileA(At(c.to).c_str()) ||
                ::DeleteFileA(At(c.from).c_str()));
  }
}

bool UnderWine() {
  return ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"),
                          "wine_get_unix_file_name") != nullptr;
}

// Under Wine, the path of Wine's Unix namespace of an entry named `name`:
// Wine looks it up by that name alone, with no read of the directory.
bool IsExactUnixPathOf(const std::wstring& path, const std::wstring& name) {
  const std::wstring head = L"\\\\?\\unix\\";
  return path.compare(0, head.size(), head) == 0 &&
         path.size() > name.size() &&
         path.compare(path.size() - name.size() - 1, std::wstring::npos,
                      L"\\" + name) == 0;
}

// Under Wine, a Win32 path of an entry `name` through the directory's
// descriptor (`Z:\proc\PID\fd\N\name`), which Wine resolves as any
// Win32 path, wherever the directory is now.
bool IsPathThroughDescriptorOf(const std::wstring& path,
                               const std::wstring& name) {
  return path.find(L":\\proc\\") == 1 && path.size() > name.size() &&
         path.compare(path.size() - name.size() - 1, std::wstring::npos,
                      L"\\" + name) == 0;
}

// A case-only rename goes by MoveFileW alone: no identity check and no
// rename of an open handle, so it works where the entry's final path cannot
// be read.
TEST_F(Win32MoveTest, CaseOnlyRenameGoesByMoveFile) {
  Create("FILE");
  OpenSearchWithItsPaths();
  const CallRecorder recorder;
  ASSERT_TRUE(recorder.complete());
  EXPECT_TRUE(Step("FILE", "file"));
  const std::vector<RecordedCall> calls = OpensAndMoves(recorder);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].function, "MoveFileW");
  if (UnderWine()) {
    EXPECT_TRUE(IsPathThroughDescriptorOf(calls[0].path, L"FILE"));
  } else {
    EXPECT_EQ(calls[0].path, Wide(At("FILE")));
  }
}

// A rename to another name opens the entry itself, a link as the link
// (Wine opens both alike, so the flags tell), with the right to rename it,
// and renames that open handle. Under Wine the entry is opened by its
// exact Unix path, which names no other file whose name differs in case,
// or that Wine read lossily.
TEST_F(Win32MoveTest, RenameToAnotherNameOpensTheEntryItself) {
  Create("A");
  OpenSearchWithItsPaths();
  const CallRecorder recorder;
  ASSERT_TRUE(recorder.complete());
  EXPECT_TRUE(Step("A", "b"));
  const std::vector<RecordedCall> calls = OpensAndMoves(recorder);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].function, "CreateFileW");
  if (UnderWine()) {
    EXPECT_TRUE(IsExactUnixPathOf(calls[0].path, L"A"));
  } else {
    EXPECT_EQ(calls[0].path, Wide(At("A")));
  }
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

// Under Wine a file's two steps look up no name: the first renames the
// file, opened by its exact Unix path, to an exact Unix path; the second
// opens it anew there and is a hard link to another one, which no entry
// under that name survives, then the removal of the first name, and a
// look that it is gone. Wine answers a lookup of a Win32
// name that no entry bears exactly by reading the whole directory, and
// FUSE keeps a lookup of the new name made while the file bears its old
// one, so that on FAT or exFAT the file's own step on would be refused as
// taken.
TEST_F(Win32MoveTest, UnderWineTheStepsLookUpNoName) {
  if (!UnderWine()) GTEST_SKIP() << "Windows' steps are its own renames";
  Create("FILE");
  OpenSearch();
  // The directory's own paths are found once, at its first rename.
  Create("A");
  ASSERT_TRUE(Step("A", "c"));
  const CallRecorder recorder;
  ASSERT_TRUE(recorder.complete());
  EXPECT_TRUE(Step("FILE", "b"));
  EXPECT_TRUE(Step("b", "file"));
  EXPECT_EQ(recorder.functions(),
            (std::vector<std::string>{"CreateFileW",
                                      "SetFileInformationByHandle",
                                      "CreateFileW", "CreateHardLinkW",
                                      "SetFileInformationByHandle",
                                      "GetFileAttributesW"}));
  for (const RecordedCall& call : recorder.calls()) {
    EXPECT_TRUE(call.path.empty() || IsExactUnixPathOf(call.path, L"FILE") ||
                IsExactUnixPathOf(call.path, L"b"))
        << call.function;
  }
  EXPECT_TRUE(Exists("file"));
  EXPECT_FALSE(Exists("b"));
}

// Wine removes no name of a read-only file: its second step is Wine's
// rename, which leaves it under one name.
TEST_F(Win32MoveTest, UnderWineAReadOnlyFileIsRenamedOn) {
  if (!UnderWine()) GTEST_SKIP() << "Windows' steps are its own renames";
  Create("FILE");
  ASSERT_TRUE(::SetFileAttributesA(At("FILE").c_str(), FILE_ATTRIBUTE_READONLY));
  OpenSearch();
  EXPECT_TRUE(Step("FILE", "b"));
  const CallRecorder recorder;
  ASSERT_TRUE(recorder.complete());
  EXPECT_TRUE(Step("b", "file"));
  EXPECT_EQ(recorder.functions(),
            (std::vector<std::string>{"CreateFileW",
                                      "SetFileInformationByHandle"}));
  EXPECT_TRUE(Exists("file"));
  EXPECT_FALSE(Exists("b"));
  ::SetFileAttributesA(At("file").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A step from a name that is not the held file's first one, onto a name
// that a file bears, is refused, and both files keep their names.
TEST_F(Win32MoveTest, AStepOntoATakenNameIsRefused) {
  Create("FILE");
  Create("A");
  OpenSearch();
  EXPECT_TRUE(Step("FILE", "b"));
  EXPECT_FALSE(Step("b", "A"));
  EXPECT_EQ(platform::GetLastError(),
            static_cast<platform::DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(Step("b", "file"));
  EXPECT_TRUE(Exists("A"));
  EXPECT_TRUE(Exists("file"));
}

// Under Wine, `from` moved to `to` by a Unix process, as another process
// would: Wine's own rename refuses a directory that a search reads, as
// the search opened it without sharing its removal.
bool MoveAsAnotherProcess(const std::string& from, const std::string& to) {
  using UnixFileName = char*(__cdecl*)(const wchar_t*);
  const auto unix_file_name = reinterpret_cast<UnixFileName>(
      reinterpret_cast<void*>(::GetProcAddress(
          ::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unix_file_name == nullptr) return false;
  std::string command = "mv";
  for (const std::string& path : {from, to}) {
    const std::wstring wide(path.begin(), path.end());  // ASCII alone
    char* unix_path = unix_file_name(wide.c_str());
    if (unix_path == nullptr) return false;
    command += std::string(" ") + unix_path;
    ::HeapFree(::GetProcessHeap(), 0, unix_path);
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA("Z:\\bin\\mv", command.data(), nullptr, nullptr,
                        FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  // Wine cannot wait for a Unix process: what it did is looked for.
  for (int tries = 0; tries < 500; ++tries) {
    if (::GetFileAttributesA(to.c_str()) != INVALID_FILE_ATTRIBUTES &&
        ::GetFileAttributesA(from.c_str()) == INVALID_FILE_ATTRIBUTES) {
      return true;
    }
    ::Sleep(10);
  }
  return false;
}

void Win32MoveTest::ReplaceDirectory(
    const std::vector<std::string>& names) const {
  ASSERT_TRUE(MoveAsAnotherProcess(dir_, Moved()));
  ASSERT_TRUE(::CreateDirectoryA(dir_.c_str(), nullptr));
  for (const std::string& name : names) Create(name, "new");
}

// The steps go through the directory that the search opened, wherever it
// is now: another directory that takes its path meanwhile, holding the
// same names, has nothing renamed in it. A file's second step is made
// there too, though its first was made before the directory moved.
TEST_F(Win32MoveTest, StepsStayInTheSearchedDirectoryWhenItsPathIsReplaced) {
  if (!UnderWine()) GTEST_SKIP() << "moved by a Unix process";
  Create("FILE", "searched");
  Create("A", "searched too");
  OpenSearch();
  ASSERT_TRUE(Step("FILE", "b"));
  ReplaceDirectory({"FILE", "A", "b"});

  EXPECT_TRUE(Step("b", "done"));
  EXPECT_TRUE(Step("A", "c"));

  EXPECT_EQ(Contents(Moved() + "\\done"), "searched");
  EXPECT_EQ(Contents(Moved() + "\\c"), "searched too");
  EXPECT_EQ(Contents(Moved() + "\\b"), "(none)");
  for (const char* name : {"FILE", "A", "b"}) {
    EXPECT_EQ(Contents(At(name)), "new") << name;
  }
  EXPECT_EQ(Contents(At("done")), "(none)");
  EXPECT_EQ(Contents(At("c")), "(none)");
}

// A lookup asked of the search goes through the directory that the search
// opened too: in a directory that takes its path meanwhile, a name that
// only the new one holds is not found, and one that the searched one still
// holds is, though the new one holds no such name.
TEST_F(Win32MoveTest, LookupsStayInTheSearchedDirectoryWhenItsPathIsReplaced) {
  if (!UnderWine()) GTEST_SKIP() << "moved by a Unix process";
  Create("FILE", "searched");
  OpenSearch();
  ReplaceDirectory({"A"});

  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE lookup =
      platform::FindFirstEntryA(search_, "FILE", &record);
  ASSERT_NE(lookup, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(record.cFileName, "FILE");
  platform::FindClose(lookup);
  EXPECT_EQ(platform::FindFirstEntryA(search_, "A", &record),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(platform::GetLastError(),
            static_cast<platform::DWORD>(ERROR_FILE_NOT_FOUND));
}

// Under Wine the rename of an open file goes by the text of the path that
// it was opened by: a directory replaced between the open and the rename
// would have its new entry of that name moved into the old one. That entry
// is given its name back, and the step is reported not made; the file
// itself keeps its name.
TEST_F(Win32MoveTest, AnEntryOfAReplacingDirectoryIsGivenItsNameBack) {
  if (!UnderWine()) GTEST_SKIP() << "Windows renames the open file itself";
  Create("FILE", "searched");
  OpenSearchWithItsPaths();
  CallRecorder recorder;
  ASSERT_TRUE(recorder.complete());
  recorder.BeforeNextSetInformation([this] { ReplaceDirectory({"FILE"}); });

  EXPECT_FALSE(Step("FILE", "b"));

  EXPECT_EQ(Contents(Moved() + "\\FILE"), "searched");
  EXPECT_EQ(Contents(Moved() + "\\b"), "(none)");
  EXPECT_EQ(Contents(At("FILE")), "new");
  EXPECT_EQ(Contents(At("b")), "(none)");
}

// Wine removes a name by the text of the path that the file was opened by,
// and only where that text still leads to the file: a directory replaced
// between the link and the removal would keep the temporary name beside
// the new one. The name is removed where the directory is now.
TEST_F(Win32MoveTest, TheTemporaryNameIsRemovedWhereTheDirectoryIsNow) {
  if (!UnderWine()) GTEST_SKIP() << "Windows removes the open file's name";
  Create("FILE", "searched");
  OpenSearch();
  ASSERT_TRUE(Step("FILE", "b"));
  CallRecorder recorder;
  ASSERT_TRUE(recorder.complete());
  recorder.BeforeNextSetInformation([this] { ReplaceDirectory({"b"}); });

  EXPECT_TRUE(Step("b", "done"));

  ASSERT_EQ(recorder.functions()[1], "CreateHardLinkW");
  EXPECT_EQ(Contents(Moved() + "\\done"), "searched");
  EXPECT_EQ(Contents(Moved() + "\\b"), "(none)");
  EXPECT_EQ(Contents(At("b")), "new");
}

}  // namespace
