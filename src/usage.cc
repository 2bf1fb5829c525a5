#include "usage.h"

#include <cstdio>

#include "identity.h"

namespace {

constexpr char kBanner[] = "Kestrin32 3.1  " KESTRIN_COPYRIGHT "\n\n";
constexpr char kUsage[] = "Usage:\n  kestrin <filename>\n\n";
constexpr char kDescription[] =
    "  Will rename all files specified by <filename> to their lowercase name.";

}  // namespace

// Standard output is buffered: the text goes out whole at the flush.
void PrintUsage() {
  std::fputs(kBanner, stdout);
  std::fputs(kUsage, stdout);
  std::fputs(kDescription, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
