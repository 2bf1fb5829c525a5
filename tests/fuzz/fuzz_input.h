// What every fuzz target reads first: the code page whose lead bytes are in
// force, then the text to work on.
#ifndef KESTRIN_TESTS_FUZZ_FUZZ_INPUT_H_
#define KESTRIN_TESTS_FUZZ_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "active_code_page.h"
#include "fake_platform.h"

// Byte 0 picks a single-byte page, one of the five built-in double-byte
// pages, or ranges that the platform reports, taken from the next 12 bytes.
// Returns the number of bytes used.
inline std::size_t ChooseLeadBytes(const std::uint8_t* data, std::size_t size) {
  static const platform::UINT kCodePages[] = {1252, 932, 936, 949, 950, 1361};
  ResetFake();
  if (size == 0) {
    SetUpActiveCodePage();
    return 0;
  }
  const std::uint8_t choice = data[0];
  std::size_t used = 1;
  if (choice < sizeof kCodePages / sizeof kCodePages[0]) {
    Fake().code_page = kCodePages[choice];
  } else {
    Fake().code_page = 20000;
    Fake().code_page_info.MaxCharSize = 2;
    const std::size_t ranges = size - 1 < platform::MAX_LEADBYTES
                                   ? size - 1
                                   : platform::MAX_LEADBYTES;
    std::memcpy(Fake().code_page_info.LeadByte, data + 1, ranges);
    used += ranges;
  }
  SetUpActiveCodePage();
  return used;
}

// The rest of the input as a text: up to its first zero byte, at most
// `longest` bytes.
inline std::string TextFrom(const std::uint8_t* data, std::size_t size,
                            std::size_t longest) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  return text.substr(0, longest);
}

// Aborts, so that the fuzzer keeps the input, when a property fails.
#define FUZZ_CHECK(condition)                                         \
  do {                                                                \
    if (!(condition)) {                                               \
      std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                   \
    }                                                                 \
  } while (0)

#endif  // KESTRIN_TESTS_FUZZ_FUZZ_INPUT_H_
