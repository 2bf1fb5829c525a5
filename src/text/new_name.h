// Whether a name needs a new one, and that new name: the one rule that the
// scan, the POSIX stand-in's records and the Win32 layer's share. A name
// needs a new one where it holds a letter A to Z of its own (a byte of one,
// not the trail byte of a double-byte character); its new name has each
// such letter made small, and every other byte as it was.
#ifndef KESTRIN_TEXT_NEW_NAME_H_
#define KESTRIN_TEXT_NEW_NAME_H_

namespace code_page {

// Read by the characters of the active code page.
bool NeedsNewName(const char* name);

// A wide name, as Win32 holds it: in UTF-16 every unit below 0x80 is a
// character of its own.
bool NeedsNewName(const wchar_t* name);

// Lowers A to Z to a to z in place. A lead byte and the trail byte after it
// are one character of the code page and stay as they are. Returns whether
// any byte changed: whether the name needed a new one.
bool LowercaseName(char* name);

}  // namespace code_page

#endif  // KESTRIN_TEXT_NEW_NAME_H_
