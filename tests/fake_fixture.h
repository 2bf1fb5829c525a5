// Each test starts from a fresh fake on a single-byte code page.
#ifndef KESTRIN_TESTS_FAKE_FIXTURE_H_
#define KESTRIN_TESTS_FAKE_FIXTURE_H_

#include <gtest/gtest.h>

#include "active_code_page.h"
#include "fake_platform.h"

class FakeFixture : public ::testing::Test {
 protected:
  void SetUp() override { UseCodePage(1252); }
  void TearDown() override { UseCodePage(1252); }

  static void UseCodePage(platform::UINT code_page) {
    ResetFake();
    Fake().code_page = code_page;
    SetUpActiveCodePage();
    Fake().calls.clear();
  }
};

#endif  // KESTRIN_TESTS_FAKE_FIXTURE_H_
