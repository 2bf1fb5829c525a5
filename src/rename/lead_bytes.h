// The lead bytes of the active ANSI code page: a lead byte and the byte after
// it make one character, and that second byte is never a separator or a dot.
#ifndef KESTRIN_RENAME_LEAD_BYTES_H_
#define KESTRIN_RENAME_LEAD_BYTES_H_

// Reads the active code page once, at start, and fixes the lead-byte set.
void InitLeadBytes();

bool IsLeadByte(unsigned char byte);

#endif  // KESTRIN_RENAME_LEAD_BYTES_H_
