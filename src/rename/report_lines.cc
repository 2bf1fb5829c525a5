#include "rename/report_lines.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "text/code_page.h"

namespace {

// A native name may hold any byte but the slash and the zero byte, and a
// line feed or an escape sequence in a name would forge a line or drive the
// terminal. No Windows name holds a byte below 0x20.
bool IsControlByte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// How the lines are read where they are shown.
struct Reading {
  bool utf8;      // U+0080 to U+009F, C2 80 to C2 9F, are controls
  bool c1_bytes;  // a single byte 0x80 to 0x9F is a control
};

bool IsC1Control(const unsigned char* text, Reading reading) {
  return reading.utf8 && text[0] == 0xC2 && text[1] >= 0x80 && text[1] <= 0x9F;
}

// The bytes that begin an escape after a backslash: another backslash, the
// letters of the C escapes, and the first of three octal digits.
bool BeginsAnEscape(char c) {
  return c != '\0' && std::strchr("\\abtnvfr01234567", c) != nullptr;
}

// Whether the character of `length` bytes at `text` is shown as an escape:
// a control, or a lead byte that begins no whole character, whose next
// byte a reader of the page would take along with it.
bool IsEscaped(const unsigned char* text, int length, Reading reading) {
  if (IsC1Control(text, reading)) return true;
  if (length != 1) return false;
  const unsigned char byte = text[0];
  return IsControlByte(byte) || code_page::IsLeadByte(byte) ||
         (reading.c1_bytes && byte >= 0x80 && byte <= 0x9F);
}

// A line reads back to one name: a name is shown as it is unless it holds
// a character that is shown as an escape, or a backslash of its own that
// could be read as the start of one.
bool NeedsEscapes(const char* piece, Reading reading) {
  for (const char* p = piece; *p != '\0'; p += code_page::CharacterBytes(p)) {
    const int length = code_page::CharacterBytes(p);
    if (IsEscaped(reinterpret_cast<const unsigned char*>(p), length, reading) ||
        (length == 1 && *p == '\\' && BeginsAnEscape(p[1]))) {
      return true;
    }
  }
  return false;
}

// Where a line is made: long enough for its fixed words and three pieces of
// 259 bytes, each byte shown as four at most.
class Line {
 public:
  void Append(const char* text) {
    while (*text != '\0') Put(*text++);
  }

  // As `ls -b` shows it: each control byte as a C escape, or as three octal
  // digits, a lead byte that begins no whole character as three octal
  // digits, and each backslash of its own doubled, so that the piece reads
  // back to its exact bytes. Any other piece stays byte for byte as it is.
  void AppendShown(const char* piece, Reading reading) {
    if (!NeedsEscapes(piece, reading)) {
      Append(piece);
      return;
    }
    for (const char* p = piece; *p != '\0';) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(p);
      int length = code_page::CharacterBytes(p);
      if (IsC1Control(bytes, reading)) {
        PutOctal(bytes[0]);
        PutOctal(bytes[1]);
        length = 2;
      } else if (IsEscaped(bytes, length, reading)) {
        PutEscape(bytes[0]);
      } else if (length == 1 && *p == '\\') {
        Append("\\\\");
      } else {
        for (int i = 0; i < length; ++i) Put(p[i]);
      }
      p += length;
    }
  }

  const char* Text() {
    text_[length_] = '\0';
    return text_;
  }

 private:
  void Put(char c) {
    if (length_ + 1 < sizeof text_) text_[length_++] = c;
  }

  void PutOctal(unsigned char byte) {
    Put('\\');
    Put(static_cast<char>('0' + (byte >> 6)));
    Put(static_cast<char>('0' + ((byte >> 3) & 7)));
    Put(static_cast<char>('0' + (byte & 7)));
  }

  void PutEscape(unsigned char byte) {
    constexpr char kLetters[] = "abtnvfr";  // 0x07 to 0x0D
    if (byte >= 0x07 && byte <= 0x0D) {
      Put('\\');
      Put(kLetters[byte - 0x07]);
    } else {
      PutOctal(byte);
    }
  }

  char text_[64 + 3 * 4 * text::kMaxPath]{};
  std::size_t length_ = 0;
};

// Standard error is unbuffered; what standard output holds goes first, so
// that the two keep their order where they share a file. The pieces in odd
// places come from names and paths; the others are the line's own words.
void ReportOnStandardError(const char* first, const char* second,
                           const char* third, const char* fourth = "",
                           const char* fifth = "") {
  const Reading reading{platform::GetACP() == text::kUtf8,
                        platform::SingleByteC1IsControl() != 0};
  Line line;
  line.AppendShown(first, reading);
  line.Append(second);
  line.AppendShown(third, reading);
  line.Append(fourth);
  line.AppendShown(fifth, reading);
  line.Append(".\n");
  (void)std::fflush(stdout);
  (void)std::fputs(line.Text(), stderr);
}

}  // namespace

void ReportNotRenamed(const char* entry_name) {
  ReportOnStandardError("", "Unable to lowercase ", entry_name);
}

// The directory alone, which exists: the pattern's last component is no
// file's name, and a line that held it would read as one that failed. It
// is named as the search opened it.
void ReportScanBrokeOff(const char* search_pattern) {
  char directory[text::kMaxPath];
  const auto length = static_cast<std::size_t>(
      code_page::AfterLastSeparator(search_pattern) - search_pattern);
  if (length >= sizeof directory) return;
  std::memcpy(directory, search_pattern, length);
  directory[length] = '\0';
  platform::NameDirectoryAsOpened(directory);
  ReportOnStandardError("", "Unable to read all of the directory ", directory,
                        ": files not yet read were not renamed");
}

void ReportLeftUnder(const char* entry_name, const char* where) {
  ReportOnStandardError(entry_name, " is now named ", where);
}

void ReportUnderTwoNames(const char* entry_name, const char* one,
                         const char* other) {
  ReportOnStandardError(entry_name, " is now named ", one, " and ", other);
}

void ReportBetweenNames(const char* name, const char* carried) {
  if (carried == nullptr) {
    ReportOnStandardError(name, " is a file between two names", "");
  } else {
    ReportOnStandardError(
        name, " is a file between two names; it belongs under ", carried);
  }
}
