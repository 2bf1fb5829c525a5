/*
 * Sets the locale variables for a test and puts them back. LocaleEnvironment changes just the
 * variables; ScopedCodePage also has the active code page set up again after each change.
 */
#include "posix/locale_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "active_code_page.h"

namespace {

constexpr const char* kNames[3] = {"LC_ALL", "LC_CTYPE", "LANG"};

void Set(const char* name, const char* value) {
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

// Every test starts from the same single-byte code page, whatever locale
// the tests were started in.
class SingleByteCodePage : public testing::Environment {
 public:
  void SetUp() override {
    Set("LC_ALL", nullptr);
    Set("LC_CTYPE", nullptr);
    Set("LANG", "C.UTF-8");
    SetUpActiveCodePage();
  }
};

testing::Environment* const kSingleByteCodePage =
    testing::AddGlobalTestEnvironment(new SingleByteCodePage);

}  // namespace

LocaleEnvironment::LocaleEnvironment(const char* lc_all, const char* lc_ctype,
                                     const char* lang) {
  for (int i = 0; i < 3; ++i) {
    const char* old = std::getenv(kNames[i]);
    // Copied before the Set calls below, which may overwrite the text that getenv points to; had_
    // tells an empty variable from an unset one.
    saved_[i] = old != nullptr ? old : "";
    had_[i] = old != nullptr;
  }
  Set(kNames[0], lc_all);
  Set(kNames[1], lc_ctype);
  Set(kNames[2], lang);
}

void LocaleEnvironment::Restore() {
  if (restored_) return;
  for (int i = 0; i < 3; ++i) {
    Set(kNames[i], had_[i] ? saved_[i].c_str() : nullptr);
  }
  restored_ = true;
}

ScopedCodePage::ScopedCodePage(const char* lang) : locale_("", "", lang) {
  SetUpActiveCodePage();
}

ScopedCodePage::~ScopedCodePage() {
  // Restored here because the member's own destructor runs only after this body, too late for the
  // setup below.
  locale_.Restore();
  SetUpActiveCodePage();
}
