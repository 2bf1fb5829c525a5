#include "usage.h"

#include <cstdio>

#include "identity.h"
#include "version.h"

namespace {

constexpr char kBanner[] =
    "Kestrin32 " KESTRIN_VERSION "  " KESTRIN_COPYRIGHT "\n\n";
constexpr char kUsage[] = "Usage:\n  kestrin <filename>\n\n";
constexpr char kDescription[] =
    "  Will rename all files specified by <filename> to their lowercase name.";

}  // namespace

// Standard output is buffered: the text goes out whole at the flush. A
// stream whose write fails drops the rest; that is reported nowhere.
void PrintUsage() {
  (void)std::fputs(kBanner, stdout);
  (void)std::fputs(kUsage, stdout);
  (void)std::fputs(kDescription, stdout);
  (void)std::fputc('\n', stdout);
  (void)std::fflush(stdout);
}
