#include "platform/code_page.h"
#include "rename/lowercase_files.h"
#include "usage.h"

int main(int argc, char* argv[]) {
  code_page::SetUp();
  if (argc == 2) return LowercaseFiles(argv[1]);
  PrintUsage();
  return kUsageShown;
}
