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

// Code page 932 for one test: the locale names Shift JIS and the code page
// is set up from it. Both go back at the end of the scope.
class ScopedCodePage932 {
 public:
  ScopedCodePage932();
  ~ScopedCodePage932();
  ScopedCodePage932(const ScopedCodePage932&) = delete;
  ScopedCodePage932& operator=(const ScopedCodePage932&) = delete;

 private:
  LocaleEnvironment locale_;
};

#endif  // KESTRIN_TESTS_POSIX_LOCALE_ENVIRONMENT_H_
