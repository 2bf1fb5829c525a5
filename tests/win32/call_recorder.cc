#include <windows.h>

#include "win32/call_recorder.h"

#include <cstring>
#include <utility>

namespace {

std::vector<RecordedCall> g_calls;
bool g_recording = false;
std::function<void()> g_before_set_information;

// Outside a recording the call goes by unnoted, though the slots may be patched already or still.
// A null path is kept as an empty string, since a wide string cannot be built from null.
void Note(const char* function, const wchar_t* path, DWORD access = 0,
          DWORD flags = 0) {
  if (g_recording) {
    g_calls.push_back({function, path != nullptr ? path : L"", access, flags});
  }
}

// The real entries, as the import table held them.
decltype(&::CreateFileW) g_create_file;
decltype(&::MoveFileW) g_move_file;
decltype(&::MoveFileExW) g_move_file_ex;
decltype(&::SetFileInformationByHandle) g_set_information;
decltype(&::FindFirstFileW) g_find_first_file;
decltype(&::GetFileAttributesW) g_get_attributes;
decltype(&::GetFullPathNameW) g_get_full_path;
decltype(&::CreateHardLinkW) g_create_hard_link;

HANDLE WINAPI CreateFileRecorded(LPCWSTR path, DWORD access, DWORD share,
                                 LPSECURITY_ATTRIBUTES security,
                                 DWORD disposition, DWORD flags,
                                 HANDLE model) {
  // Noted before the real call, so that a call that fails is listed too, and the last-error value
  // the caller reads is the one the real call left.
  Note("CreateFileW", path, access, flags);
  return g_create_file(path, access, share, security, disposition, flags,
                       model);
}

BOOL WINAPI MoveFileRecorded(LPCWSTR from, LPCWSTR to) {
  // Only the old name is kept; the new one is passed on but not listed.
  Note("MoveFileW", from);
  return g_move_file(from, to);
}

BOOL WINAPI MoveFileExRecorded(LPCWSTR from, LPCWSTR to, DWORD flags) {
  Note("MoveFileExW", from, 0, flags);
  return g_move_file_ex(from, to, flags);
}

BOOL WINAPI SetInformationRecorded(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind,
                                   LPVOID information, DWORD size) {
  Note("SetFileInformationByHandle", nullptr);
  if (g_before_set_information) {
    const std::function<void()> action = std::move(g_before_set_information);
    g_before_set_information = nullptr;
    action();
  }
  return g_set_information(file, kind, information, size);
}

HANDLE WINAPI FindFirstFileRecorded(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  Note("FindFirstFileW", pattern);
  return g_find_first_file(pattern, data);
}

DWORD WINAPI GetAttributesRecorded(LPCWSTR path) {
  Note("GetFileAttributesW", path);
  return g_get_attributes(path);
}

DWORD WINAPI GetFullPathRecorded(LPCWSTR path, DWORD length, LPWSTR buffer,
                                 LPWSTR* file_part) {
  Note("GetFullPathNameW", path);
  return g_get_full_path(path, length, buffer, file_part);
}

BOOL WINAPI CreateHardLinkRecorded(LPCWSTR link, LPCWSTR existing,
                                   LPSECURITY_ATTRIBUTES security) {
  Note("CreateHardLinkW", existing);
  return g_create_hard_link(link, existing, security);
}

// The slot of `name` among this program's imports of KERNEL32, or null
// where the program does not import it.
void** ImportSlot(const char* name) {
  // The module handle of the program is the address its image is mapped at; the offsets in the
  // headers count from there.
  auto* base = reinterpret_cast<unsigned char*>(::GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(
      base + directory.VirtualAddress);
  for (; module->Name != 0; ++module) {
    if (::lstrcmpiA(reinterpret_cast<char*>(base + module->Name),
                    "KERNEL32.dll") != 0) {
      continue;
    }
    // Two parallel tables: the loader overwrites the second with addresses, while the first still
    // holds the names. The third name thus belongs to the third slot.
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
        base + module->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // An import by ordinal has no name, and its value is no offset to follow.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* by_name = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(
          base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), name) ==
          0) {
        return reinterpret_cast<void**>(&slots->u1.Function);
      }
    }
  }
  return nullptr;
}

// Points the slot at `replacement`, keeping what it held in `real` (or
// puts `real` back, with `replacement` null). A function that the program
// does not import needs no recorder.
template <typename Function>
bool Point(const char* name, Function replacement, Function& real) {
  void** slot = ImportSlot(name);
  if (slot == nullptr) return true;
  DWORD kept = 0;
  if (!::VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &kept)) {
    return false;
  }
  // The real entry is saved before the slot is overwritten. Patching twice without restoring would
  // save the recorder as the real entry, and it would then call itself.
  if (replacement != nullptr) {
    real = reinterpret_cast<Function>(*slot);
    *slot = reinterpret_cast<void*>(replacement);
  } else if (real != nullptr) {
    *slot = reinterpret_cast<void*>(real);
  }
  ::VirtualProtect(slot, sizeof *slot, kept, &kept);
  return true;
}

// Each recorder, or (with `on` false) each real entry put back.
bool PointAll(bool on) {
  bool all = true;
  all &= Point("CreateFileW", on ? &CreateFileRecorded : nullptr,
               g_create_file);
  all &= Point("MoveFileW", on ? &MoveFileRecorded : nullptr, g_move_file);
  all &= Point("MoveFileExW", on ? &MoveFileExRecorded : nullptr,
               g_move_file_ex);
  all &= Point("SetFileInformationByHandle",
               on ? &SetInformationRecorded : nullptr, g_set_information);
  all &= Point("FindFirstFileW", on ? &FindFirstFileRecorded : nullptr,
               g_find_first_file);
  all &= Point("GetFileAttributesW", on ? &GetAttributesRecorded : nullptr,
               g_get_attributes);
  all &= Point("GetFullPathNameW", on ? &GetFullPathRecorded : nullptr,
               g_get_full_path);
  all &= Point("CreateHardLinkW", on ? &CreateHardLinkRecorded : nullptr,
               g_create_hard_link);
  return all;
}

}  // namespace

// The slots are patched before the body runs; a slot that could not be made writable leaves
// `complete_` false.
CallRecorder::CallRecorder() : complete_(PointAll(true)) {
  g_calls.clear();
  g_recording = true;
}

CallRecorder::~CallRecorder() {
  g_recording = false;
  g_before_set_information = nullptr;
  PointAll(false);
}

const std::vector<RecordedCall>& CallRecorder::calls() const { return g_calls; }

void CallRecorder::BeforeNextSetInformation(std::function<void()> action) {
  g_before_set_information = std::move(action);
}

std::vector<std::string> CallRecorder::functions() const {
  std::vector<std::string> names;
  for (const RecordedCall& call : g_calls) names.push_back(call.function);
  return names;
}
