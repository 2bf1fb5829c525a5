// A fresh directory for one row of platform facts, made, read and removed
// by the build's own file calls, never by those that the rows are about.
#ifndef KESTRIN_TESTS_PLATFORM_FACTS_SCRATCH_DIRECTORY_H_
#define KESTRIN_TESTS_PLATFORM_FACTS_SCRATCH_DIRECTORY_H_

#include <set>
#include <string>

// Where the rows run: the POSIX stand-in, or KERNEL32 under Wine or on
// Windows itself.
enum class Build { kPosixStandIn, kWine, kWindows };
Build ThisBuild();

// Makes a directory S with a subdirectory `here`, and makes `here` the
// current directory; at the end goes back and removes S with all it holds.
// Relative paths are Win32 paths within S: a backslash separates.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // The absolute path, as this build writes it, of `relative` within S; S
  // itself for "".
  std::string Path(const std::string& relative) const;

  // Makes a file that holds its own name, or with a separator at the end a
  // directory. False where the build cannot give the entry that exact name.
  bool Make(const std::string& relative) const;
  // A symbolic link to `target`; false where the build makes none.
  bool MakeLink(const std::string& relative, const std::string& target) const;

  // The names in a directory, without "." and "..".
  std::set<std::string> Names(const std::string& relative) const;
  std::string Contents(const std::string& relative) const;

 private:
  std::string path_;
  std::string previous_;
};

// The Windows directory made the current directory, in the Win32 build;
// natively, where there is none, S\here of a fresh scratch directory in its
// place. At the end goes back.
class InWindowsDirectory {
 public:
  enum class Place { kItself, kAbove, kRoot };

  InWindowsDirectory();

  // The absolute path, as this build writes it, of `name` within the
  // directory, within the one that holds it, or within the root of its
  // drive; the place itself for "".
  std::string Path(Place place, const std::string& name) const;

 private:
  ScratchDirectory scratch_;
};

#endif  // KESTRIN_TESTS_PLATFORM_FACTS_SCRATCH_DIRECTORY_H_
