/* Who makes Kestrin: shared by the banner and the version record, so it is
   plain C preprocessor text that the resource compiler reads too. */
#ifndef KESTRIN_IDENTITY_H_
#define KESTRIN_IDENTITY_H_

#define KESTRIN_COMPANY_NAME "Kestrin Software"
#define KESTRIN_COPYRIGHT "Copyright (C) 2026 Kestrin Software"

#endif /* KESTRIN_IDENTITY_H_ */
