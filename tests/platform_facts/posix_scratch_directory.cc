// The scratch directory of the POSIX build, by POSIX calls.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform_facts/scratch_directory.h"
#include "text/code_page.h"

// Runs the scratch directory on POSIX calls, with Win32-style relative names turned into slash
// paths below one fresh root. Construction moves the whole process into `here` under that root,
// and destruction moves it back and deletes the tree. Objects alive together must therefore end in
// reverse order: a later one returns to the earlier one's `here` and aborts if that is gone.
Build ThisBuild() { return Build::kPosixStandIn; }

namespace {

std::string CurrentDirectory() {
  char current[PATH_MAX];
  if (getcwd(current, sizeof current) == nullptr) std::abort();
  return current;
}

}  // namespace

ScratchDirectory::ScratchDirectory() : previous_(CurrentDirectory()) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base && *base ? base : "/tmp") + "/kestrin-facts-XXXXXX";
  // mkdtemp writes the chosen name over the X's in `pattern`, so chdir must come after it.
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0 ||
      mkdir("here", 0700) != 0 || chdir("here") != 0) {
    std::abort();
  }
  // Read back from getcwd, the path is absolute even if TMPDIR is relative; cutting the five
  // characters of "/here" leaves S.
  path_ = CurrentDirectory();
  path_.resize(path_.size() - std::string("/here").size());
}

ScratchDirectory::~ScratchDirectory() {
  if (chdir(previous_.c_str()) != 0) std::abort();
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::Path(const std::string& relative) const {
  std::string path = path_;
  if (!relative.empty()) path += "/" + relative;
  // By characters: a second byte 0x5C is no backslash.
  for (std::size_t i = 0; i < path.size();
       i += static_cast<std::size_t>(code_page::CharacterBytes(&path[i]))) {
    if (path[i] == '\\') path[i] = '/';
  }
  return path;
}

bool ScratchDirectory::Make(const std::string& relative) const {
  // `d\` becomes `S/d/`, which mkdir takes as `S/d`.
  if (!relative.empty() && relative.back() == '\\') {
    return mkdir(Path(relative).c_str(), 0700) == 0;
  }
  std::ofstream file(Path(relative), std::ios::binary);
  file << relative;
  return file.good();
}

bool ScratchDirectory::MakeLink(const std::string& relative,
                                const std::string& target) const {
  // The target is stored as given, its backslashes unconverted.
  return symlink(target.c_str(), Path(relative).c_str()) == 0;
}

std::set<std::string> ScratchDirectory::Names(
    const std::string& relative) const {
  std::set<std::string> names;
  DIR* entries = opendir(Path(relative).c_str());
  // A directory that cannot be opened looks the same as an empty one.
  if (entries == nullptr) return names;
  while (const dirent* entry = readdir(entries)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  closedir(entries);
  return names;
}

std::string ScratchDirectory::Contents(const std::string& relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  std::ostringstream contents;
  // A missing file and an empty one both give "".
  contents << in.rdbuf();
  return contents.str();
}

// Constructing `scratch_` has already entered `here`.
InWindowsDirectory::InWindowsDirectory() = default;

std::string InWindowsDirectory::Path(Place place,
                                     const std::string& name) const {
  switch (place) {
    case Place::kItself:
      return scratch_.Path(name.empty() ? "here" : "here\\" + name);
    case Place::kAbove:
      return scratch_.Path(name);
    case Place::kRoot:
      break;
  }
  return "/" + name;
}
