// The lines the program writes on standard error, as the tests expect them:
// each written out here alone.
#ifndef KESTRIN_TESTS_EXPECTED_LINES_H_
#define KESTRIN_TESTS_EXPECTED_LINES_H_

#include <string>

inline std::string NotRenamedLine(const std::string& name) {
  return "Unable to lowercase " + name + ".\n";
}

// The scan broke off: a line of its own, naming the directory part of the
// search pattern (up to its last separator, of either kind).
inline std::string ScanBrokeOffLine(const std::string& pattern) {
  const std::string directory =
      pattern.substr(0, pattern.find_last_of("\\/") + 1);
  return "Unable to read all of the directory " + directory +
         ": files not yet read were not renamed.\n";
}

inline std::string LeftUnderLine(const std::string& name,
                                 const std::string& where) {
  return name + " is now named " + where + ".\n";
}

inline std::string UnderTwoNamesLine(const std::string& name,
                                     const std::string& one,
                                     const std::string& other) {
  return name + " is now named " + one + " and " + other + ".\n";
}

// `carried` empty: a short temporary name, which carries no name.
inline std::string BetweenNamesLine(const std::string& name,
                                    const std::string& carried) {
  return carried.empty() ? name + " is a file between two names.\n"
                         : name +
                               " is a file between two names; it belongs "
                               "under " +
                               carried + ".\n";
}

#endif  // KESTRIN_TESTS_EXPECTED_LINES_H_
