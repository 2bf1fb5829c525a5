// A recording of the file calls that this program makes of KERNEL32: the
// entries of its import table are pointed at recorders, which note each
// call and pass it on. So a test sees which calls the Win32 layer makes,
// and with which flags, where Wine would give the same outcome either way.
//
// This header goes after <windows.h>.
#ifndef KESTRIN_TESTS_WIN32_CALL_RECORDER_H_
#define KESTRIN_TESTS_WIN32_CALL_RECORDER_H_

#include <functional>
#include <string>
#include <vector>

struct RecordedCall {
  std::string function;
  std::wstring path;  // empty for a call on a handle
  DWORD access;       // CreateFileW's, else 0
  DWORD flags;        // CreateFileW's flags and attributes, else 0
};

// Records from its making to its end; one at a time.
class CallRecorder {
 public:
  CallRecorder();
  ~CallRecorder();
  CallRecorder(const CallRecorder&) = delete;
  CallRecorder& operator=(const CallRecorder&) = delete;

  // False where an entry of the import table could not be pointed at its
  // recorder: the recording would miss those calls.
  bool complete() const { return complete_; }
  const std::vector<RecordedCall>& calls() const;
  std::vector<std::string> functions() const;

  // Runs `action` once, just before the next SetFileInformationByHandle is
  // passed on: what another process does in that moment.
  void BeforeNextSetInformation(std::function<void()> action);

 private:
  bool complete_;
};

#endif  // KESTRIN_TESTS_WIN32_CALL_RECORDER_H_
