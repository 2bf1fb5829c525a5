// Bounded writes into the fixed path-text buffers.
#ifndef KESTRIN_RENAME_PATH_TEXT_H_
#define KESTRIN_RENAME_PATH_TEXT_H_

#include <cstddef>

// The length of the text in a buffer of `size` bytes; `size` when the buffer
// holds no zero end.
std::size_t PathTextLength(const char* text, std::size_t size);

// Appends `text` to the zero-ended text in `buffer` when the result and its
// zero end fit in `size` bytes; otherwise leaves `buffer` as it was.
bool AppendPathText(char* buffer, std::size_t size, const char* text);

// Copies `text` into `buffer` when it fits; otherwise `buffer` is left empty.
bool CopyPathText(char* buffer, std::size_t size, const char* text);

template <std::size_t N>
bool AppendPathText(char (&buffer)[N], const char* text) {
  return AppendPathText(buffer, N, text);
}

template <std::size_t N>
bool CopyPathText(char (&buffer)[N], const char* text) {
  return CopyPathText(buffer, N, text);
}

#endif  // KESTRIN_RENAME_PATH_TEXT_H_
