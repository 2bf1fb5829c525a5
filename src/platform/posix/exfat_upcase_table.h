// exFAT's table of capitals, which every volume carries: written by
// scripts/make_exfat_upcase_table.py from the volume that mkfs.exfat makes,
// and checked in. It folds fewer letters than Unicode's simple case
// mapping: ı and I, ſ and S, µ and Μ stay apart.
#ifndef KESTRIN_PLATFORM_POSIX_EXFAT_UPCASE_TABLE_H_
#define KESTRIN_PLATFORM_POSIX_EXFAT_UPCASE_TABLE_H_

#include <cstddef>

#include "platform/posix/letter_fold_tables.h"

namespace platform::exfat_upcase_table {

extern const letter_fold_tables::UpperRange kUpperRanges[];
extern const std::size_t kUpperRangeCount;

}  // namespace platform::exfat_upcase_table

#endif  // KESTRIN_PLATFORM_POSIX_EXFAT_UPCASE_TABLE_H_
