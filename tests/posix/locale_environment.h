// The locale variables that the stand-in reads its code page from.
#ifndef KESTRIN_TESTS_POSIX_LOCALE_ENVIRONMENT_H_
#define KESTRIN_TESTS_POSIX_LOCALE_ENVIRONMENT_H_

#include <string>

// Sets LC_ALL, LC_CTYPE and LANG (null unsets one) and puts back what they
// were on Restore or at the end of its scope.
class LocaleEnvironment {
 public:
  LocaleEnvironment(const char* lc_all, const char* lc_ctype,
                    const char* lang);
  ~LocaleEnvironment() { Restore(); }
  LocaleEnvironment(const LocaleEnvironment&) = delete;
  LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

  void Restore();

 private:
  std::string saved_[3];
  bool had_[3] = {};
  bool restored_ = false;
};

// The code page of `lang` for one scope, as the program sets it up at
// start: LANG names it, and the code page is set up from it. Both go back
// at the end of the scope.
class ScopedCodePage {
 public:
  explicit ScopedCodePage(const char* lang);
  ~ScopedCodePage();
  ScopedCodePage(const ScopedCodePage&) = delete;
  ScopedCodePage& operator=(const ScopedCodePage&) = delete;

 private:
  LocaleEnvironment locale_;
};

#endif  // KESTRIN_TESTS_POSIX_LOCALE_ENVIRONMENT_H_
