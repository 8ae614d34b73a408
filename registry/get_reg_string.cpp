// getRegString.
#include "bridge/borrowed_utf.h"
#include "bridge/results.h"
#include "method_table.h"
#include "registry/root_key_call.h"
#include "registry/the_reg_key.h"
#include "registry/value_text.h"

namespace {

// The most bytes of a value that getRegString reads, its NUL included: the
// limit Java callers have always had (a longer value reads as ""). The
// buffer has one byte more, where a value with no NUL of its own ends.
constexpr DWORD longest_value = 99;

}  // namespace

// The value's bytes up to its first NUL, whatever its type; the empty string
// when the root name matches nothing, the key cannot be opened with full
// access, the value is missing or needs more than 99 bytes, or an argument is
// null; null when a borrow was refused.
jstring JNICALL Java_qav_Native_getRegString(JNIEnv* env, jobject, jstring root, jstring subKey,
                                             jstring valueName) {
  bridge::JniCall call(env);
  char buffer[longest_value + 1];
  buffer[0] = '\0';
  if (root && subKey && valueName) {
    registry::with_root_key(call, root, subKey, [&](HKEY parent, const char* path) {
      if (theRegKey.Open(parent, path, KEY_ALL_ACCESS) != ERROR_SUCCESS) return;
      bridge::BorrowedUtf name(call, valueName);
      if (name) registry::read_value_text(theRegKey.m_hKey, name.c_str(), buffer);
      theRegKey.Close();
      name.release();
    });
  }
  return bridge::utf_result(call, buffer);
}
