// The lead bytes of the active ANSI code page: a lead byte and the byte after
// it make one character, and that second byte is never a separator or a dot.
#ifndef KESTRIN_RENAME_LEAD_BYTES_H_
#define KESTRIN_RENAME_LEAD_BYTES_H_

// Reads the active code page once, at start, and fixes the lead-byte set.
void InitLeadBytes();

bool IsLeadByte(unsigned char byte);

// The bytes of the character at `text`, 1 or 2: a lead byte takes the byte
// after it along, unless that byte is the zero end.
inline int CharacterBytesAt(const char* text) {
  return IsLeadByte(static_cast<unsigned char>(text[0])) && text[1] != '\0'
             ? 2
             : 1;
}

#endif  // KESTRIN_RENAME_LEAD_BYTES_H_
