/*
 * Makes a scratch directory for a test and can switch the process into a directory; failed setup
 * aborts, failed cleanup is ignored.
 */
#include "posix/temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") +
                        "/kestrin-test-XXXXXX";
  // mkdtemp overwrites the X's in place, so path_ can take the name only afterwards.
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::WriteFile(const std::string& name,
                        const std::string& contents) const {
  // The temporary stream closes at the end of this statement, so the caller finds the contents
  // written.
  std::ofstream(*this / name, std::ios::binary) << contents;
}

// A missing file reads as "", just as an empty one does.
std::string TempDir::ReadFile(const std::string& name) const {
  std::ifstream in(*this / name, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

bool TempDir::Exists(const std::string& name) const {
  struct stat status;
  // lstat does not follow links, so a dangling one exists too.
  return lstat((*this / name).c_str(), &status) == 0;
}

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::string& directory) {
  char current[PATH_MAX];
  if (getcwd(current, sizeof current) == nullptr) std::abort();
  previous_ = current;
  if (chdir(directory.c_str()) != 0) std::abort();
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() {
  // getcwd gave an absolute path, which leads back from anywhere.
  if (chdir(previous_.c_str()) != 0) std::abort();
}
