// Pairs of names and whether the platform takes them for one, checked both
// ways round: the wings' tests of IsSameFileName share it.
#ifndef KESTRIN_TESTS_NAME_PAIRS_H_
#define KESTRIN_TESTS_NAME_PAIRS_H_

#include <gtest/gtest.h>

#include <cstddef>

#include "platform/platform.h"

struct NamePair {
  const char* name;
  const char* other;
  bool same;
};

// Asked of no search: as on a file system that is not known.
inline platform::HANDLE const kNoSearch = nullptr;

template <std::size_t kCount>
void ExpectSameNames(const NamePair (&pairs)[kCount]) {
  for (const NamePair& pair : pairs) {
    SCOPED_TRACE(pair.name);
    EXPECT_EQ(platform::IsSameFileName(kNoSearch, pair.name, pair.other) != 0,
              pair.same);
    EXPECT_EQ(platform::IsSameFileName(kNoSearch, pair.other, pair.name) != 0,
              pair.same);
  }
}

#endif  // KESTRIN_TESTS_NAME_PAIRS_H_
