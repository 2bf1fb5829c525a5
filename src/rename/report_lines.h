// Every line that the scan writes on standard error, each in this one place.
// A failed write is reported nowhere. Each line reads back to one name: a
// name or path that holds a control byte (below 0x20, or 0x7F; under UTF-8
// also U+0080 to U+009F; where the platform says so, a single byte 0x80 to
// 0x9F), a lead byte that begins no whole character, or a backslash before
// a byte that begins an escape (`\\`, `\n`, `\0`), is shown with each such
// byte escaped as `ls -b` shows it (`\n`, `\t`, `\033`, `\201`) and each of
// its own backslashes doubled; any other is shown byte for byte.
#ifndef KESTRIN_RENAME_REPORT_LINES_H_
#define KESTRIN_RENAME_REPORT_LINES_H_

// "Unable to lowercase NAME.": the file needed a new name and did not get it.
void ReportNotRenamed(const char* entry_name);

// The scan broke off, and left the files after it unseen: "Unable to read
// all of the directory DIRECTORY: files not yet read were not renamed.",
// with the directory part of the search pattern, which names no file, as
// the search opened it.
void ReportScanBrokeOff(const char* search_pattern);

// Where a file is that did not get its new name alone: "NAME is now named
// WHERE." or "NAME is now named ONE and OTHER.".
void ReportLeftUnder(const char* entry_name, const char* where);
void ReportUnderTwoNames(const char* entry_name, const char* one,
                         const char* other);

// A file found under a temporary name: "NAME is a file between two names.",
// or with "; it belongs under CARRIED" where the name carries its own.
void ReportBetweenNames(const char* name, const char* carried);

#endif  // KESTRIN_RENAME_REPORT_LINES_H_
