// The character model set up from what the platform reports of its active
// code page. Whoever starts the program calls this first: main, and each
// test that stands in for it.
#ifndef KESTRIN_ACTIVE_CODE_PAGE_H_
#define KESTRIN_ACTIVE_CODE_PAGE_H_

// Asks GetACP, then GetCPInfo only for a code page whose lead bytes the
// character model does not know itself.
void SetUpActiveCodePage();

#endif  // KESTRIN_ACTIVE_CODE_PAGE_H_
