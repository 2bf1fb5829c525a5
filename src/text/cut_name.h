// A name too long for the record of a search, cut so that its line can
// still tell which file it is.
#ifndef KESTRIN_TEXT_CUT_NAME_H_
#define KESTRIN_TEXT_CUT_NAME_H_

#include <cstddef>

namespace code_page {

// `name` cut at a character of the active code page into `field` (`size`
// bytes, at least 2), and ended in a `?` that marks it cut: the most of it
// that fits with the mark and the zero end. Under UTF-8 (`utf8`) no cut
// falls inside a character's bytes either.
void CutName(const char* name, char* field, std::size_t size, bool utf8);

}  // namespace code_page

#endif  // KESTRIN_TEXT_CUT_NAME_H_
