// A registry value read as text into a fixed buffer: the one bounded read
// that getRegString, getCPUVendor and getStartupDir share, whichever holder
// keeps their key open.
#pragma once

#include <cstddef>

#include "platform/win.h"

namespace registry {

// Reads the value's raw bytes, whatever its type, offering the platform all
// of `buffer` but its last byte, and ends the text within the buffer: at its
// own NUL, else after the bytes the platform wrote. False, with the buffer
// holding the empty text, when the read failed (a missing value, or one that
// needs more than the bytes offered, which leaves the content undefined).
bool read_value_text(HKEY key, LPCSTR value_name, char* buffer, DWORD size) noexcept;

template <std::size_t Size>
bool read_value_text(HKEY key, LPCSTR value_name, char (&buffer)[Size]) noexcept {
  static_assert(Size >= 2 && Size <= 0xFFFFFFFFu, "room for a byte and the NUL, in a DWORD");
  return read_value_text(key, value_name, buffer, static_cast<DWORD>(Size));
}

}  // namespace registry
