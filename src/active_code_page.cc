/*
 * Gives the character model the active code page, with the platform's lead bytes or null.
 */
#include "active_code_page.h"

#include "platform/platform.h"
#include "text/code_page.h"

void SetUpActiveCodePage() {
  const platform::UINT active = platform::GetACP();
  platform::CPINFO info{};
  // A failed query or a single-byte page (MaxCharSize 1) leaves this false, so null is passed.
  const bool reported = code_page::KnownLeadByteRanges(active) == nullptr &&
                        platform::GetCPInfo(active, &info) &&
                        info.MaxCharSize >= 2;
  code_page::SetUp(active, reported ? info.LeadByte : nullptr);
}
