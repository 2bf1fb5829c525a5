#include "usage.h"

#include <iostream>

#include "identity.h"

namespace {

constexpr char kBanner[] = "Kestrin32 3.1  " KESTRIN_COPYRIGHT "\n\n";
constexpr char kUsage[] = "Usage:\n  kestrin <filename>\n\n";
constexpr char kDescription[] =
    "  Will rename all files specified by <filename> to their lowercase name.";

}  // namespace

void PrintUsage() {
  std::cout << kBanner << kUsage << kDescription << '\n' << std::flush;
}
