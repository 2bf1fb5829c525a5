// The platform calls that Kestrin uses, and nothing more.
//
// On Windows these pass straight through to KERNEL32.dll. On POSIX systems a
// stand-in gives the same Win32 semantics over the native file calls. Tests
// may link a fake of this header instead, to record and script every call.
#ifndef KESTRIN_PLATFORM_PLATFORM_H_
#define KESTRIN_PLATFORM_PLATFORM_H_

#include <cstdint>
#include <type_traits>

#include "text/bounds.h"

namespace platform {

using DWORD = std::uint32_t;
using UINT = unsigned int;
using BOOL = int;
using BYTE = unsigned char;
using HANDLE = void*;

constexpr DWORD MAX_PATH = 260;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
// The wings' own bit, which Windows never sets (the Win32 layer clears it):
// the entry's name holds a letter A to Z, yet no path that the program can
// make names exactly this entry. So it cannot get its new name, and the
// name in the record is for its line alone, never a path.
constexpr DWORD FILE_ATTRIBUTE_NOT_RENAMABLE = 0x80000000;

// The last-error codes that the program tells apart, and those the POSIX
// stand-in reports.
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_BAD_PATHNAME = 161;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_DIRECTORY = 267;
// The POSIX stand-in's own code, with the bit that Win32 leaves to
// applications: a rename by a hard link could remove neither name, so the
// file now bears both. MoveFileA on Windows never leaves this; under Wine
// the Win32 layer's step by a link can.
constexpr DWORD ERROR_KEPT_BOTH_NAMES = 0x20000001;

// The all-ones handle, as Win32 defines it; the scan returns it as -1.
// That value is the interface, so the cast that makes it stays.
inline void* const INVALID_HANDLE_VALUE =
    reinterpret_cast<HANDLE>(  // NOLINT(performance-no-int-to-ptr)
        static_cast<std::intptr_t>(-1));

// Only the fields that the program reads. The alternate name is the 8.3
// alias that Windows and Wine find an entry by besides its name, empty
// where it has none (the POSIX stand-in makes none).
struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  char cFileName[MAX_PATH];
  char cAlternateFileName[14];
};

constexpr UINT MAX_LEADBYTES = 12;
constexpr UINT MAX_DEFAULTCHAR = 2;

struct CPINFO {
  UINT MaxCharSize;
  BYTE DefaultChar[MAX_DEFAULTCHAR];
  BYTE LeadByte[MAX_LEADBYTES];
};

// What the platform reports is handed to the character model as it is: a
// path text, a code page and its lead bytes are the same bytes on both sides.
static_assert(MAX_PATH == text::kMaxPath, "paths are bounded alike");
static_assert(MAX_LEADBYTES == text::kMaxLeadBytes, "lead bytes fit alike");
static_assert(std::is_same_v<BYTE, text::Byte>, "bytes agree");
static_assert(std::is_same_v<UINT, text::CodePage>, "code pages agree");

DWORD GetFullPathNameA(const char* path, DWORD buffer_length, char* buffer,
                       char** file_part);
DWORD GetCurrentDirectoryA(DWORD buffer_length, char* buffer);
// Whether the current directory may be one that the platform put in place
// of the directory that the program was started in. Wine starts a program
// whose current directory it cannot enter in the Windows directory instead,
// and says so on standard error alone; what it keeps tells that start from
// one in the Windows directory itself in no way, so under Wine this is
// whether the current directory is the Windows directory. Never on Windows
// itself, nor on POSIX, which start a program where it was started.
BOOL CurrentDirectoryMayBeSubstitute();

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* record);
// Rewrites `directory`, the directory part of a search pattern, ending in a
// separator, as the path of the directory that the search opens, for a line
// that names it. Windows reads it back to that directory, and it stays as
// it is; the POSIX stand-in's file calls read a directory's name once more
// (a dot that ends it goes), and a native path that kept the dot would name
// another directory.
void NameDirectoryAsOpened(char (&directory)[MAX_PATH]);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* record);
BOOL FindClose(HANDLE search);

// The whole name of the entry that `search` last listed, where its record
// holds the name cut, for the entry's line: the name as the directory
// holds it (under Wine, its Unix name's UTF-8), zero-ended in `buffer`.
// Returns its length; 0 where the record held the name whole, the search
// holds none, or it does not fit in `buffer_length` bytes.
DWORD GetWholeEntryNameA(HANDLE search, char* buffer, DWORD buffer_length);

// A search of `pattern` within the directory that `search` reads, as
// FindFirstFileA of that directory's path and `pattern` would answer it
// (ERROR_FILE_NOT_FOUND where nothing matches), continued and closed as
// any search. The directory is the one the search opened, never looked up
// again, and no byte of its path is read. `pattern` is an entry's name or a
// pattern of names; or such a name, a separator and a pattern, for the
// entries of a directory among those of the search.
HANDLE FindFirstEntryA(HANDLE search, const char* pattern,
                       WIN32_FIND_DATAA* record);

// MoveFileA of two entries of the directory that `search` reads, each named
// by its name alone: the directory is the one the search opened, never
// looked up again, and no byte of its path is read. A name that is empty,
// `.` or `..`, holds a separator, or makes with the directory a path of
// MAX_PATH bytes or more is refused. Under Wine the Win32 layer also
// refuses (ERROR_INVALID_NAME) a rename from a name whose Unix name is not
// the name that it spells: a name that Wine read lossily, which only the
// file's Unix name tells.
BOOL MoveEntryA(HANDLE search, const char* existing_name,
                const char* new_name);
// Whether the file system of the directory that `search` reads takes the
// two names for one: a rename onto the one finds an entry of the other.
// Windows and Wine compare names without regard to case over all of
// Unicode, as the volume's table of capitals has it; the POSIX stand-in
// resolves a name as its search matches it there. A handle that is no open
// search answers as a file system that is not known.
BOOL IsSameFileName(HANDLE search, const char* name, const char* other);

// Whether a search names every entry as the directory holds the name,
// whatever case it was asked in. Wine may not: over a file system that
// ignores case it answers a search of an exact name with the name as
// asked, and that answer is how a search shows that case is ignored. The
// POSIX stand-in names each entry as its directory read it, or by an exact
// name that the file system found, so no search of its shows it.
BOOL SearchNamesEntriesAsHeld();

// Why the last call that failed did so; read right after that call.
DWORD GetLastError();

DWORD GetCurrentProcessId();

// Whether the program's one argument, as the start-up handed it over, is
// exactly what the command line holds. On Win32 the start-up converts the
// wide command line to the ANSI code page with best fit, and a look-alike
// names other files; POSIX arguments are the bytes typed.
BOOL ArgumentIsExact(const char* argument);

UINT GetACP();
BOOL GetCPInfo(UINT code_page, CPINFO* info);

// Whether a byte 0x80 to 0x9F that is a character of its own is a control
// where the program's lines are read: on POSIX under a single-byte locale,
// or none, whose character sets (ISO 8859, ASCII) put the C1 controls
// there. Never on Win32, whose ANSI code pages put letters there.
BOOL SingleByteC1IsControl();

// Between these two calls a request to end the process (a signal on POSIX,
// a console control event on Win32) waits; once released, it ends the
// process as it would have. Used while a file is between two names. Holds
// nest: a hold taken inside another (the POSIX stand-in's rename by link
// holds its own) is released with no effect, and only the outermost release
// lets a request through.
void HoldTerminationRequests();
void ReleaseTerminationRequests();

}  // namespace platform

#endif  // KESTRIN_PLATFORM_PLATFORM_H_
