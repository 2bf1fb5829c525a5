// The bounds and byte types of the program's own text: a path of at most 259
// bytes and its zero end, a code page by its number, the lead-byte ranges of
// a double-byte code page as bytes. The platform seam checks that its own
// types agree with these.
#ifndef KESTRIN_TEXT_BOUNDS_H_
#define KESTRIN_TEXT_BOUNDS_H_

namespace text {

using Byte = unsigned char;
using CodePage = unsigned int;

// UTF-8, as Windows numbers it among its code pages.
constexpr CodePage kUtf8 = 65001;

// The bytes of a path, its zero end included.
constexpr unsigned kMaxPath = 260;

// The bytes of an entry's whole name and its zero end, which a search's
// record may hold only cut: 255 UTF-16 units, as NTFS and exFAT bound a
// name, each of at most three bytes in UTF-8 or any code page.
constexpr unsigned kWholeNameSize = 3 * 255 + 1;

// The bytes of a list of lead-byte ranges: pairs of first and last byte,
// zero after the last pair.
constexpr unsigned kMaxLeadBytes = 12;

}  // namespace text

using PathText = char[text::kMaxPath];

#endif  // KESTRIN_TEXT_BOUNDS_H_
