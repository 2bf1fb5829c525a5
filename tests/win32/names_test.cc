// What the Win32 layer hands the program of names the code page cannot
// carry: never a look-alike, which would name another file. Run under Wine
// with code page 1252, where best fit makes `ＦＵＬＬ` of `FULL`.
//
// This header goes first: <windows.h> defines MAX_PATH and the error names
// as macros, which would rewrite its constants. Past it, they are Win32's.
// clang-format off
#include "platform/platform.h"
#include "platform/win32/move_by_paths.h"

#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::wstring kFullwidth = L"\xFF26\xFF35\xFF2C\xFF2C";  // ＦＵＬＬ

class Win32NamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::GetACP(), 1252u) << "the test expects code page 1252";
    wchar_t base[MAX_PATH];
    ASSERT_NE(::GetTempPathW(MAX_PATH, base), 0u);
    dir_ = std::wstring(base) + L"kestrin-names-" +
           std::to_wstring(::GetCurrentProcessId());
    ASSERT_TRUE(::CreateDirectoryW(dir_.c_str(), nullptr));
    ASSERT_TRUE(::GetCurrentDirectoryW(MAX_PATH, before_));
  }

  void TearDown() override {
    ::SetCurrentDirectoryW(before_);
    for (const std::wstring& name : made_) {
      if (!::DeleteFileW(At(name).c_str())) ::RemoveDirectoryW(At(name).c_str());
    }
    ::RemoveDirectoryW(dir_.c_str());
  }

  std::wstring At(const std::wstring& name) const { return dir_ + L"\\" + name; }

  void Make(const std::wstring& name, bool directory = false) {
    made_.insert(made_.begin(), name);
    if (directory) {
      ASSERT_TRUE(::CreateDirectoryW(At(name).c_str(), nullptr));
      return;
    }
    const HANDLE file = ::CreateFileW(At(name).c_str(), GENERIC_WRITE, 0,
                                      nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(file);
  }

  std::string AnsiDir() const {
    char ansi[MAX_PATH];
    ::WideCharToMultiByte(CP_ACP, 0, dir_.c_str(), -1, ansi, sizeof ansi,
                          nullptr, nullptr);
    return ansi;
  }

  std::wstring dir_;
  wchar_t before_[MAX_PATH];
  std::vector<std::wstring> made_;
};

// Each name listed as the code page carries it exactly, or where it cannot,
// under Wine, as the UTF-8 bytes of its Unix name, which its line shows:
// never the look-alike, nor `????`, which could be any name.
TEST_F(Win32NamesTest, ListedNamesAreExactOrHoldTheDefaultCharacter) {
  Make(kFullwidth + L".TXT");
  Make(L"FULL.TXT");
  Make(L"\x00C9T\x00C9.TXT");  // ÉTÉ: 1252 carries it
  platform::WIN32_FIND_DATAA record;
  const platform::HANDLE search =
      platform::FindFirstFileA((AnsiDir() + "\\*.TXT").c_str(), &record);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  std::vector<std::string> names;
  do {
    names.emplace_back(record.cFileName);
  } while (platform::FindNextFileA(search, &record));
  platform::FindClose(search);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{
                       "FULL.TXT", "\xC9T\xC9.TXT",
                       "\xEF\xBC\xA6\xEF\xBC\xB5\xEF\xBC\xAC\xEF\xBC\xAC.TXT"}));
}

// A directory whose path the code page cannot carry is never resolved to
// its look-alike, the directory beside it.
TEST_F(Win32NamesTest, InexactPathsAreNotResolved) {
  Make(kFullwidth, true);
  Make(L"FULL", true);
  char buffer[MAX_PATH];
  ASSERT_TRUE(::SetCurrentDirectoryW(At(kFullwidth).c_str()));
  EXPECT_EQ(platform::GetCurrentDirectoryA(sizeof buffer, buffer), 0u);
  EXPECT_EQ(platform::GetFullPathNameA("*", sizeof buffer, buffer, nullptr),
            0u);
  ASSERT_TRUE(::SetCurrentDirectoryW(At(L"FULL").c_str()));
  char* file_part = nullptr;
  const platform::DWORD length =
      platform::GetFullPathNameA("*.TXT", sizeof buffer, buffer, &file_part);
  EXPECT_EQ(std::string(buffer, length), AnsiDir() + "\\FULL\\*.TXT");
  EXPECT_STREQ(file_part, "*.TXT");
}

// A `?` in a path is a wildcard or stands for a character the code page
// cannot carry: no rename reads it, and no file changes.
TEST_F(Win32NamesTest, RenamesRefuseWildcards) {
  Make(kFullwidth + L".TXT");
  Make(L"FULL.TXT");
  const std::string dir = AnsiDir() + "\\";
  for (const char* from : {"????.TXT", "FULL.TXT", "F*.TXT"}) {
    for (const char* to : {"????.txt", "F*.txt"}) {
      SCOPED_TRACE(std::string(from) + " to " + to);
      EXPECT_FALSE(
          platform::MoveFileA((dir + from).c_str(), (dir + to).c_str()));
      EXPECT_EQ(platform::GetLastError(),
                static_cast<platform::DWORD>(ERROR_INVALID_NAME));
    }
  }
  EXPECT_NE(::GetFileAttributesW(At(kFullwidth + L".TXT").c_str()),
            INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(::GetFileAttributesW(At(L"FULL.TXT").c_str()),
            INVALID_FILE_ATTRIBUTES);
}

}  // namespace
