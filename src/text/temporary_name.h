// The forms of the names that a run gives a file for a moment, each made
// and read here alone: ".kestrin-PID-NAME", which carries the name the file
// is to bear, and ".kestrin-PID.N", numbered, where that would not fit. The
// POSIX stand-in's rename by link names its aside directory in the
// numbered form, number 0; a run's own numbered names count from 1. None
// holds a capital, so no scan renames one, and POSIX and Wine keep them
// hidden.
#ifndef KESTRIN_TEXT_TEMPORARY_NAME_H_
#define KESTRIN_TEXT_TEMPORARY_NAME_H_

#include <cstddef>

#include "text/bounds.h"

namespace text {

// The number of the aside directory's name.
constexpr unsigned long kAsideNumber = 0;

// ".kestrin-PID-NAME" of the `length` bytes of `new_name`, where it fits in
// 255 bytes and in `room`; false, with `name` as it was, where it does not.
[[nodiscard]] bool WriteCarryingName(unsigned long process_id,
                                     const char* new_name, std::size_t length,
                                     std::size_t room, PathText& name);

// ".kestrin-PID.N"; false, with `name` as it was, where it does not fit in
// `room`.
[[nodiscard]] bool WriteNumberedName(unsigned long process_id,
                                     unsigned long number, std::size_t room,
                                     PathText& name);

// The pattern that finds every name that carries `new_name`, whatever run
// made it: ".kestrin-*-NAME"; false where it does not fit.
[[nodiscard]] bool WriteCarryingPattern(const char* new_name,
                                        std::size_t length,
                                        PathText& pattern);

// Whether `name` has one of the forms: ".kestrin-PID-NAME", with `carried`
// set to NAME, or ".kestrin-PID.N", with `carried` null.
bool IsTemporaryName(const char* name, const char** carried);

}  // namespace text

#endif  // KESTRIN_TEXT_TEMPORARY_NAME_H_
