// What a search shows of the names that matter to one entry, each compared
// whole: whether the entry bears a name, which of its two names the new path
// finds first, and its case variants, in which a twin (another entry that
// the file system takes for the new name) would show.
#ifndef KESTRIN_RENAME_TWIN_CHECK_H_
#define KESTRIN_RENAME_TWIN_CHECK_H_

#include "rename/case_change.h"

// What one search lists of the names that matter to one entry, each
// compared whole: its old name, its new one, and a twin, any other entry
// that the file system takes for the new name, by its name or by its 8.3
// alias (Wine makes one, `LONG~LMQ.TXT`, that another file may bear).
struct Listing {
  bool old_name = false;
  bool new_name = false;
  bool twin = false;
  bool read_to_end = false;  // broken off, it may hold more
};

// Which of the entry's two names, compared whole, a search of its new path
// lists first: one entry, on Win32. A search that failed otherwise than by
// finding nothing (no descriptor left, a read that broke off) is no answer.
enum class TwoNames { kNewName, kOldName, kNeither, kUnknown };

// Whether the entry `name` itself is among what a search of `path` finds.
// A POSIX name may hold a wildcard, and its search then lists every name
// that it matches, in the file system's order: the first need not be it.
bool EntryBearsName(const char* path, const char* name);

// The first of the entry's two names that a search of its new path lists.
TwoNames FirstOfTheTwoNames(const CaseChangeNames& names);

// Whether the listing, read to its end, shows the entry itself and no other
// entry that the new name could find.
bool OnlyItselfBearsTheName(const Listing& listing);

// Whether the listing, read to its end, shows the new name and not the old
// one: the file already bears its new name (another process lowercased it
// after the scan listed it), and it needs nothing more.
bool BearsTheNewNameAlready(const Listing& listing);

// The one lookup that lists every entry whose name differs from the new one
// only in case, by the names the file system holds: a search of a pattern
// reads the directory, where Wine answers a search of an exact name on a
// file system that ignores case with the name as asked. False where the
// name allows no such lookup (a name that holds a wildcard).
bool ListCaseVariants(const CaseChangeNames& names, Listing& listing);

// Whether the file system ignores case: a search of a third case form of
// the name answers in that very form, and the case variants show the entry
// alone. Learnt without a rename onto the new name, which there only fails,
// and whose lookup a FUSE driver would keep against the file's own step.
// Where every search names entries as they are held, no search can show
// it, and none is made: on a file system that keeps case the lookup of a
// name that no entry bears would read the whole directory.
bool SearchShowsCaseIgnored(const CaseChangeNames& names);

#endif  // KESTRIN_RENAME_TWIN_CHECK_H_
