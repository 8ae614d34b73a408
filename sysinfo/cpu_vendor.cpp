// getCPUVendor. It reads through registry/'s key holder and bounded read:
// sysinfo's one dependency on registry/.
#include "bridge/results.h"
#include "method_table.h"
#include "platform/processor_key.h"
#include "platform/win.h"
#include "registry/registry_key.h"
#include "registry/value_text.h"

namespace {

// The most bytes of the identifier read, its NUL included: what Java callers
// have always been given. The buffer has one byte more, where a value with no
// NUL of its own ends.
constexpr DWORD longest_identifier = 255;

}  // namespace

// The registry's identifier text of processor 0 (its "Identifier" value, up to
// 255 bytes with the NUL); the empty string when the key cannot be opened with
// full access or the value cannot be read whole.
jstring JNICALL Java_qav_Native_getCPUVendor(JNIEnv* env, jobject) {
  char identifier[longest_identifier + 1] = {};
  // A CRegistryKey of the call's own, the form this read has always had: not
  // theRegKey, so it neither needs nor takes the registry methods' lock.
  CRegistryKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, platform::processor_key, KEY_ALL_ACCESS) == ERROR_SUCCESS) {
    registry::read_value_text(key.m_hKey, "Identifier", identifier);
    key.Close();
  }
  return bridge::utf_result(env, identifier);
}
