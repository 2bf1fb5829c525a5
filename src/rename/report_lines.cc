#include "rename/report_lines.h"

#include <cstdio>

namespace {

// Standard error is unbuffered; what standard output holds goes first, so
// that the two keep their order where they share a file.
void ReportOnStandardError(const char* first, const char* second,
                           const char* third, const char* fourth = "",
                           const char* fifth = "") {
  (void)std::fflush(stdout);
  (void)std::fprintf(stderr, "%s%s%s%s%s.\n", first, second, third, fourth,
                     fifth);
}

}  // namespace

void ReportNotRenamed(const char* entry_name) {
  ReportOnStandardError("Unable to lowercase ", entry_name, "");
}

void ReportScanBrokeOff(const char* search_pattern) {
  ReportNotRenamed(search_pattern);
}

void ReportLeftUnder(const char* entry_name, const char* where) {
  ReportOnStandardError(entry_name, " is now named ", where);
}

void ReportUnderTwoNames(const char* entry_name, const char* one,
                         const char* other) {
  ReportOnStandardError(entry_name, " is now named ", one, " and ", other);
}

void ReportBetweenNames(const char* name, const char* carried) {
  if (carried == nullptr) {
    ReportOnStandardError(name, " is a file between two names", "");
  } else {
    ReportOnStandardError(
        name, " is a file between two names; it belongs under ", carried);
  }
}
