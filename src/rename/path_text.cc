/*
 * Measures, appends and copies zero-ended text within a buffer's stated size, refusing text that
 * does not fit whole.
 */
#include "rename/path_text.h"

#include <cstring>

std::size_t PathTextLength(const char* text, std::size_t size) {
  const void* end = std::memchr(text, '\0', size);
  return end ? static_cast<std::size_t>(static_cast<const char*>(end) - text)
             : size;
}

bool AppendPathText(char* buffer, std::size_t size, const char* text) {
  const std::size_t used = PathTextLength(buffer, size);
  if (used == size) return false;  // not zero-ended: nothing can be added
  const std::size_t added = std::strlen(text);
  // Equal is too long as well, since the zero end needs a byte.
  if (added >= size - used) return false;
  std::memcpy(buffer + used, text, added + 1);
  return true;
}

bool CopyPathText(char* buffer, std::size_t size, const char* text) {
  if (size == 0) return false;
  // Text that is too long therefore leaves an empty string.
  buffer[0] = '\0';
  return AppendPathText(buffer, size, text);
}
