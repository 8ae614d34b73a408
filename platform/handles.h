// The kinds of handle the module owns, each named once with the call that
// gives it back.
#pragma once

#include "platform/unique_handle.h"
#include "platform/win.h"

namespace platform {

// A registry key opened with the plain registry calls. (theRegKey and the
// call-local holder of getCPUVendor are CRegistryKey, which closes its own.)
using UniqueKey = UniqueHandle<HKEY, &win::RegCloseKey>;

// A file search. FindFirstFileA answers INVALID_HANDLE_VALUE, not null, when
// it finds nothing, so that is the empty value.
using UniqueFind = UniqueHandle<HANDLE, &win::FindClose, -1>;

inline void release_screen_dc(HDC dc) noexcept { win::ReleaseDC(nullptr, dc); }

// The whole screen's device context, from GetDC(nullptr): given back to no
// window. Empty when the platform has none to give.
using UniqueScreenDc = UniqueHandle<HDC, &release_screen_dc>;

template <typename Interface>
void release_interface(Interface* object) noexcept {
  object->Release();
}

// A COM interface pointer: one reference, released once.
template <typename Interface>
using UniqueCom = UniqueHandle<Interface*, &release_interface<Interface>>;

}  // namespace platform
