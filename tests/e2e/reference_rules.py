"""The rules of docs/rules.md in words, read a second time in Python for the
property test of whole runs: how a code page steps through a name, which
names a pattern matches, and what an argument names.

Written from the rules alone, not from the program: the matcher is the
regular expression of tests/posix/wildcard_test.cc (RuleAsRegex), put over
characters instead of bytes. A question that the rules leave open, or that
the builds answer in two ways on purpose, is answered None ("not known"),
and a check then asks nothing of that entry.
"""
import re

import tree

# The lead-byte ranges of the double-byte pages, and the second bytes that
# each page pairs with them. A lead byte forms a character with the next
# byte only where that byte is a second byte of the page: `/`, `.` and the
# zero end never are.
PAGES = {
    932: ([(0x81, 0x9F), (0xE0, 0xFC)], [(0x40, 0x7E), (0x80, 0xFC)]),
    936: ([(0x81, 0xFE)], [(0x30, 0x39), (0x40, 0x7E), (0x80, 0xFE)]),
    949: ([(0x81, 0xFE)], [(0x41, 0x5A), (0x61, 0x7A), (0x81, 0xFE)]),
    950: ([(0x81, 0xFE)], [(0x40, 0x7E), (0xA1, 0xFE)]),
    1361: ([(0x81, 0xD3), (0xD8, 0xDE), (0xE0, 0xF9)],
           [(0x31, 0x7E), (0x81, 0xFE)]),
    # EUC-JP and EUC-KR, whose characters the native build reads whole.
    51932: ([(0x8E, 0x8F), (0xA1, 0xFE)], [(0xA1, 0xFE)]),
    51949: ([(0xA1, 0xFE)], [(0xA1, 0xFE)]),
}
# The pages of sets that no Windows page holds byte for byte: A to Z alone
# are letters there, and nothing beyond ASCII matches another character.
A_TO_Z_ALONE = {20127, 51932, 51949}
# Windows' pages of ISO 8859 that the native build gives the locales of
# those sets: their letters beyond ASCII match their other case.
ISO_8859_PAGES = {"ISO88591": 28591, "ISO88592": 28592, "ISO88594": 28594,
                  "ISO88595": 28595, "ISO88597": 28597, "ISO885913": 28603,
                  "ISO885915": 28605}
# The single-byte pages under which the native build's lines show each
# byte 0x80 to 0x9F escaped, a C1 control.
C1_CONTROL_PAGES = {1252, 20127, *ISO_8859_PAGES.values()}
# Second bytes whose reading a page's tables could put either way (Big5's
# 0x80 to 0xA0, the digits that GB18030 pairs, Johab's low symbols): a name
# that holds one after a lead byte is read in no single way.
UNSURE_SECOND = {
    936: [(0x30, 0x39)],
    950: [(0x80, 0xA0)],
    1361: [(0x31, 0x40), (0x7F, 0x90)],
}

# The locale names of the native build and the code page each gives; ""
# is no locale at all (LANG, LC_ALL and LC_CTYPE unset), which is C.
NATIVE_LOCALES = {
    "ja_JP.SJIS": 932, "zh_CN.GBK": 936, "ko_KR.UHC": 949,
    "zh_TW.BIG5": 950, "ko_KR.JOHAB": 1361, "C.UTF-8": 65001,
    "xx_XX.UNKNOWN": 20127, "xx_XX.ISO-8859-1": 28591, "xx_XX": 1252,
    "": 1252,
}
# The page of each character set as the C library names it, upper case,
# without '-' and '_' (docs/rules.md, "Names and character sets").
CHARACTER_SET_PAGES = {
    "SHIFTJIS": 932, "SJIS": 932, "CP932": 932, "GBK": 936, "GB2312": 936,
    "GB18030": 936, "CP936": 936, "CP949": 949, "UHC": 949, "BIG5": 950,
    "BIG5HKSCS": 950, "CP950": 950, "JOHAB": 1361, "UTF8": 65001,
    "CP1252": 1252, "ANSIX3.41968": 1252, "EUCJP": 51932, "EUCKR": 51949,
    **ISO_8859_PAGES,
}


def _system_locales():
    """The locales that the system has, each with the page of the set
    that the C library gives it: names with a set and names without."""
    import locale
    import subprocess
    listed = subprocess.run(["locale", "-a"], capture_output=True,
                            text=True, check=False).stdout.split()
    pages = {}
    saved = locale.setlocale(locale.LC_CTYPE)
    try:
        for name in listed:
            try:
                locale.setlocale(locale.LC_CTYPE, name)
            except locale.Error:
                continue
            codeset = locale.nl_langinfo(locale.CODESET).upper()
            codeset = codeset.replace("-", "").replace("_", "")
            pages[name] = CHARACTER_SET_PAGES.get(codeset, 20127)
    finally:
        locale.setlocale(locale.LC_CTYPE, saved)
    return pages


NATIVE_LOCALES.update(_system_locales())


def _within(byte, ranges):
    return any(first <= byte <= last for first, last in ranges)


def is_lead(page, byte):
    return page in PAGES and _within(byte, PAGES[page][0])


def characters(page, text):
    """The characters of `text` as byte strings, or None where one of them
    could be read in two ways."""
    result = []
    i = 0
    while i < len(text):
        byte = text[i]
        if is_lead(page, byte) and i + 1 < len(text):
            second = text[i + 1]
            if _within(second, UNSURE_SECOND.get(page, [])):
                return None
            if _within(second, PAGES[page][1]):
                result.append(text[i:i + 2])
                i += 2
                continue
        result.append(text[i:i + 1])
        i += 1
    return result


def split_components(page, text):
    """`text` cut at each `/` and `\\` that is a character of its own."""
    chars = characters(page, text)
    if chars is None:
        return None
    parts = [b""]
    for c in chars:
        if c in (b"/", b"\\"):
            parts.append(b"")
        else:
            parts[-1] += c
    return parts


def holds_wildcard(page, text):
    chars = characters(page, text)
    return None if chars is None else any(c in (b"*", b"?") for c in chars)


def fold(page, text):
    """A to Z lowered where each is a character of its own."""
    chars = characters(page, text)
    if chars is None:
        return None
    return b"".join(tree.lower_ascii(c) if len(c) == 1 else c for c in chars)


# The matcher. Each character becomes one code point, so that a regular
# expression reads characters: bytes stand for themselves, pairs above.
def _code_points(chars):
    return "".join(chr(c[0]) if len(c) == 1 else chr(0x10000 + c[0] * 256 +
                                                      c[1]) for c in chars)


def _rule_as_regex(pattern):
    rule = ""
    for i, c in enumerate(pattern):
        following = pattern[i + 1] if i + 1 < len(pattern) else ""
        if c == "*":
            rule += r"(?:[^.]|\.(?=.*\.))*" if following == "." else "(?s:.)*"
        elif c == "?":
            rule += r"(?:[^.]|(?=\.|$))"
        elif c == "." and following in ("", "?", "*"):
            rule += r"(?:\.|$)"
        elif "a" <= c <= "z" or "A" <= c <= "Z":
            rule += "[" + c.lower() + c.upper() + "]"
        else:
            rule += re.escape(c)
    return rule


def _trailing_forms(pattern):
    """Blanks that end a pattern are ignored. What a last run of dots and
    blanks does beyond that, Windows and docs/rules.md read in ways that are
    not yet one: each reading, so that the matcher answers only where they
    agree."""
    forms = {pattern.rstrip(b" ")}
    run = len(pattern) - len(pattern.rstrip(b". "))
    if run:
        stem = pattern[:len(pattern) - run]
        forms.add(stem + b"." if pattern.endswith(b".") else stem)
    return forms


def _whole_utf8(text):
    try:
        text.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


def _matches_one_form(page, pattern, name):
    pchars, nchars = characters(page, pattern), characters(page, name)
    if pchars is None or nchars is None:
        return None
    # Under UTF-8 the search takes a character beyond ASCII whole, as one
    # `?`; these rules read bytes, so they leave such a pair open.
    if page == 65001 and b"?" in pattern and max(name, default=0) >= 0x80:
        return None
    # Nor does it match a broken character of the pattern to the bytes of
    # a whole one.
    if page == 65001 and not _whole_utf8(pattern):
        return None
    regex = _rule_as_regex(_code_points(pchars))
    strict = re.fullmatch(regex, _code_points(nchars)) is not None
    if page in A_TO_Z_ALONE:
        return strict
    # Windows folds letters beyond A to Z too: any two characters beyond
    # ASCII of one length might be one letter in two cases.
    loose_p = _code_points(pchars)
    loose_n = _code_points(nchars)
    loose_regex = re.sub(r"[\x80-\xff]", "[\x80-\xff]",
                         re.sub(r"[\U00010000-\U0010ffff]",
                                "[\U00010000-\U0010ffff]", regex))
    if loose_p.isascii():
        return strict
    loose = re.fullmatch(loose_regex, loose_n) is not None
    return strict if strict == loose else None


def matches(page, pattern, name):
    """True, False or None for a pattern that holds a wildcard. Python's
    regular expressions backtrack: a pattern of many stars against a long
    name could take hours, so such a pair is left open."""
    if pattern.count(b"*") > 3 and len(name) > 40:
        return None
    answers = {_matches_one_form(page, form, name)
               for form in _trailing_forms(pattern)}
    return answers.pop() if len(answers) == 1 else None


TEMPORARY = re.compile(rb"\.kestrin-[0-9]+(-.+|\.[0-9]+)\Z", re.S)


def carried_name(temporary):
    """The name that a temporary name says its file belongs under."""
    found = TEMPORARY.match(temporary)
    if not found or not found.group(1).startswith(b"-"):
        return None
    return found.group(1)[1:]


# How a line shows a name natively. A backslash of its own before one of
# these begins an escape; a line whose name holds one is escaped
# throughout, and any other shows the name as it is.
_ESCAPE_LETTERS = {ord(k): v for k, v in zip("abtnvfr", range(7, 14))}
_ESCAPE_STARTS = set(b"\\01234567") | set(_ESCAPE_LETTERS)


def read_back(page, written):
    """The one name that a line's text `written` shows, read as docs/rules.md
    says a reader of the page reads it; False where it shows none, None
    where the page could read it in two ways."""
    chars = characters(page, written)
    if chars is None:
        return None
    escaped = any(c == b"\\" and i + 1 < len(chars) and
                  chars[i + 1][0] in _ESCAPE_STARTS and len(chars[i + 1]) == 1
                  for i, c in enumerate(chars))
    if not escaped:
        return written
    name, i = b"", 0
    while i < len(chars):
        c = chars[i]
        if c != b"\\":
            name += c
            i += 1
            continue
        after = chars[i + 1][0] if i + 1 < len(chars) else None
        if after == ord("\\"):
            name, i = name + b"\\", i + 2
        elif after in _ESCAPE_LETTERS:
            name, i = name + bytes([_ESCAPE_LETTERS[after]]), i + 2
        else:
            digits = b"".join(chars[i + 1:i + 4])
            if len(digits) != 3 or not all(0x30 <= d <= 0x37 for d in digits):
                return False
            name, i = name + bytes([int(digits, 8)]), i + 4
    return name


def lone_lead_bytes(page, text):
    """The lead bytes of `text` that begin no whole character."""
    chars = characters(page, text) or []
    return [c for c in chars if len(c) == 1 and is_lead(page, c[0])]
