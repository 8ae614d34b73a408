// getCurrentDir, chdir.
#include "bridge/borrowed_utf.h"
#include "bridge/results.h"
#include "method_table.h"
#include "platform/crt.h"
#include "platform/win.h"

namespace {

// The bytes the platform is told it may write, the NUL included: one less
// than the 100-byte buffer holds, as Java callers have always been answered,
// so 98 bytes and the NUL are the longest directory read.
constexpr DWORD offered_for_directory = 99;

}  // namespace

// The process's current directory; the empty string when it is 99 bytes long
// or longer.
jstring JNICALL Java_qav_Native_getCurrentDir(JNIEnv* env, jobject) {
  char directory[offered_for_directory + 1];
  directory[0] = '\0';
  DWORD length = win::GetCurrentDirectoryA(offered_for_directory, directory);
  if (length == 0 || length >= offered_for_directory) directory[0] = '\0';
  return bridge::utf_result(env, directory);
}

// Changes the process's current directory with the runtime's _chdir:
// 0 when it changed, -1 when not (also for a null or unborrowable path).
jint JNICALL Java_qav_Native_chdir(JNIEnv* env, jobject, jstring path) {
  bridge::JniCall call(env);
  bridge::BorrowedUtf directory(call, path);
  if (!directory) return -1;
  int result = crt::_chdir(directory.c_str());
  directory.release();
  return result;
}
