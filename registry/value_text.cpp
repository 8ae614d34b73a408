#include "registry/value_text.h"

namespace registry {

bool read_value_text(HKEY key, LPCSTR value_name, char* buffer, DWORD size) noexcept {
  const DWORD offered = size - 1;
  DWORD count = offered;
  DWORD type = 0;
  if (win::RegQueryValueExA(key, value_name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer),
                            &count) != ERROR_SUCCESS) {
    buffer[0] = '\0';
    return false;
  }
  buffer[count < offered ? count : offered] = '\0';
  return true;
}

}  // namespace registry
