#ifndef KESTRIN_USAGE_H_
#define KESTRIN_USAGE_H_

// The exit status after the usage text.
constexpr int kUsageShown = 2;

// Writes the banner and usage text to standard output and flushes it.
void PrintUsage();

#endif  // KESTRIN_USAGE_H_
