// getLogicalDriveStrings: the drive-string enumerator, one root per call.
#include <cstring>

#include "bridge/results.h"
#include "method_table.h"
#include "platform/lock.h"
#include "platform/win.h"

namespace {

// One pass over the drives shared by the whole process: the list as read at
// the pass's start, the root handed out last, the next entry (none when no
// pass is under way) and the end of what the platform wrote. Never freed; the
// lock keeps concurrent callers from tearing the cursor and the buffers
// apart, while they still share the pass.
char drive_list[128];
char drive_entry[12];
const char* drive_cursor = nullptr;
const char* drive_list_end = nullptr;
platform::Lock drive_lock;

}  // namespace

// The next drive root of the pass ("C:\"); the empty string at its end, after
// which the next call starts a new pass; null when the drive list cannot be
// read (and no pass begins).
jstring JNICALL Java_qav_Native_getLogicalDriveStrings(JNIEnv* env, jobject) {
  platform::LockHold hold(drive_lock);
  if (!drive_cursor) {
    DWORD length = win::GetLogicalDriveStringsA(sizeof drive_list, drive_list);
    // A length beyond the buffer means nothing was written (no real list is that long).
    if (length == 0 || length >= sizeof drive_list) return nullptr;
    // The list ends at the length the platform gave, whether or not it wrote
    // the closing NUL there: nothing beyond (an earlier pass's bytes) is read.
    drive_list[length] = '\0';
    drive_list_end = drive_list + length;
    drive_cursor = drive_list;
  }
  if (drive_cursor >= drive_list_end || *drive_cursor == '\0') {
    drive_entry[0] = '\0';
    drive_cursor = nullptr;
    return bridge::utf_result(env, "");
  }
  const std::size_t length_of_entry = std::strlen(drive_cursor);
  std::size_t size = length_of_entry + 1;
  if (size > sizeof drive_entry) size = sizeof drive_entry;  // roots have 4 bytes
  std::memcpy(drive_entry, drive_cursor, size);
  drive_entry[size - 1] = '\0';  // a longer entry is cut, and still ends here
  drive_cursor += length_of_entry + 1;
  return bridge::utf_result(env, drive_entry);
}
