#include "rename/lead_bytes.h"

#include <array>
#include <cstddef>

#include "platform/platform.h"

namespace {

struct ByteRange {
  unsigned char first;
  unsigned char last;
};

struct BuiltInCodePage {
  platform::UINT code_page;
  std::array<ByteRange, 3> ranges;  // unused entries are {0, 0}
};

// Known without asking the platform, so that these five come out the same
// whatever GetCPInfo reports.
constexpr BuiltInCodePage kBuiltInCodePages[] = {
    {932, {{{0x81, 0x9F}, {0xE0, 0xFC}, {0, 0}}}},
    {936, {{{0x81, 0xFE}, {0, 0}, {0, 0}}}},
    {949, {{{0x81, 0xFE}, {0, 0}, {0, 0}}}},
    {950, {{{0x81, 0xFE}, {0, 0}, {0, 0}}}},
    {1361, {{{0x81, 0xD3}, {0xD8, 0xDE}, {0xE0, 0xF9}}}},
};

std::array<bool, 256> g_lead_bytes{};

// A range whose first byte lies above its last marks nothing.
void MarkLeadBytes(unsigned first, unsigned last) {
  for (unsigned byte = first; byte <= last && byte < g_lead_bytes.size();
       ++byte) {
    g_lead_bytes[byte] = true;
  }
}

bool MarkBuiltInLeadBytes(platform::UINT code_page) {
  for (const BuiltInCodePage& known : kBuiltInCodePages) {
    if (known.code_page != code_page) continue;
    for (const ByteRange& range : known.ranges) {
      if (range.first != 0) MarkLeadBytes(range.first, range.last);
    }
    return true;
  }
  return false;
}

// The platform lists its ranges as pairs, ended by the first pair that holds
// a zero byte.
void MarkReportedLeadBytes(platform::UINT code_page) {
  platform::CPINFO info{};
  if (!platform::GetCPInfo(code_page, &info) || info.MaxCharSize < 2) return;
  for (std::size_t i = 0; i + 1 < platform::MAX_LEADBYTES; i += 2) {
    const unsigned char first = info.LeadByte[i];
    const unsigned char last = info.LeadByte[i + 1];
    if (first == 0 || last == 0) break;
    MarkLeadBytes(first, last);
  }
}

}  // namespace

void InitLeadBytes() {
  g_lead_bytes.fill(false);
  const platform::UINT code_page = platform::GetACP();
  if (!MarkBuiltInLeadBytes(code_page)) MarkReportedLeadBytes(code_page);
}

bool IsLeadByte(unsigned char byte) { return g_lead_bytes[byte]; }
