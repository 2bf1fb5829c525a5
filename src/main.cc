#include "rename/lead_bytes.h"
#include "rename/lowercase_files.h"
#include "usage.h"

int main(int argc, char* argv[]) {
  InitLeadBytes();
  if (argc == 2) return LowercaseFiles(argv[1]);
  PrintUsage();
  return kUsageShown;
}
