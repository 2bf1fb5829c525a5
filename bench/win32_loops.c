/* The Win32 loops that kestrin.exe is measured against under Wine, where a
 * case-only rename does nothing and each file takes two renames through a
 * temporary name:
 *   win32_loops bare DIR   two MoveFileW calls per file, nothing checked;
 *   win32_loops safe DIR   first one lookup that lists every entry whose name
 *                          differs from the new name only in case (the new
 *                          name with its first letter made a `?`), and the
 *                          file is left alone where one does; then the two
 *                          calls. What a program that strands nothing must
 *                          make, at the least.
 * Both rename while the directory is listed, as kestrin.exe does. */
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#define EXCLUDED \
  (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY)

static int lowercase(const wchar_t *name, wchar_t *lower) {
  int changed = 0;
  size_t i = 0;
  for (; name[i] != L'\0'; ++i) {
    const wchar_t c = name[i];
    changed |= c >= L'A' && c <= L'Z';
    lower[i] = (c >= L'A' && c <= L'Z') ? (wchar_t)(c + 32) : c;
  }
  lower[i] = L'\0';
  return changed;
}

static int same_ignoring_case(const wchar_t *a, const wchar_t *b) {
  wchar_t la[MAX_PATH], lb[MAX_PATH];
  lowercase(a, la);
  lowercase(b, lb);
  return wcscmp(la, lb) == 0;
}

/* Whether an entry other than `name` bears a case variant of `lower`. */
static int twin_exists(const wchar_t *dir, const wchar_t *name,
                       const wchar_t *lower) {
  wchar_t pattern[2 * MAX_PATH];
  WIN32_FIND_DATAW found;
  int twin = 0;
  HANDLE search;
  size_t i;
  swprintf(pattern, 2 * MAX_PATH, L"%ls\\%ls", dir, lower);
  for (i = wcslen(dir) + 1; pattern[i] != L'\0'; ++i) {
    if (pattern[i] >= L'a' && pattern[i] <= L'z') {
      pattern[i] = L'?';
      break;
    }
  }
  search = FindFirstFileW(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return 1;
  do {
    twin = wcscmp(found.cFileName, name) != 0 &&
           same_ignoring_case(found.cFileName, lower);
  } while (!twin && FindNextFileW(search, &found));
  FindClose(search);
  return twin;
}

int wmain(int argc, wchar_t **argv) {
  wchar_t pattern[2 * MAX_PATH], from[2 * MAX_PATH], temporary[2 * MAX_PATH],
      to[2 * MAX_PATH], lower[MAX_PATH];
  WIN32_FIND_DATAW entry;
  HANDLE search;
  int safe, failures = 0;
  if (argc != 3) return 2;
  safe = wcscmp(argv[1], L"safe") == 0;
  swprintf(pattern, 2 * MAX_PATH, L"%ls\\*", argv[2]);
  search = FindFirstFileW(pattern, &entry);
  if (search == INVALID_HANDLE_VALUE) return 1;
  do {
    if ((entry.dwFileAttributes & EXCLUDED) != 0 ||
        !lowercase(entry.cFileName, lower)) {
      continue;
    }
    if (safe && twin_exists(argv[2], entry.cFileName, lower)) {
      ++failures;
      continue;
    }
    swprintf(from, 2 * MAX_PATH, L"%ls\\%ls", argv[2], entry.cFileName);
    swprintf(temporary, 2 * MAX_PATH, L"%ls\\.t-%ls", argv[2], lower);
    swprintf(to, 2 * MAX_PATH, L"%ls\\%ls", argv[2], lower);
    if (!MoveFileW(from, temporary) || !MoveFileW(temporary, to)) ++failures;
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return failures != 0;
}
