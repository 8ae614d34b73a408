// Ownership of one platform handle or interface pointer: closed exactly once,
// by reset() or at the end of its scope, unless release() hands it on.
// Move-only, so a handle never has two owners. Every handle the module opens
// or borrows is held in one of these (CRegistryKey excepted: it keeps its own
// interface); platform/handles.h names each kind.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

namespace platform {

// `Empty` is the bits of the value that holds nothing: 0 for most handles, -1
// for those that the platform answers with INVALID_HANDLE_VALUE (a pointer
// other than null cannot be a template argument).
template <typename Handle, auto Close, std::intptr_t Empty = 0>
class UniqueHandle {
  static_assert(std::is_pointer_v<Handle>, "every platform handle is a pointer");

 public:
  UniqueHandle() noexcept = default;
  explicit UniqueHandle(Handle handle) noexcept : handle_(handle) {}
  ~UniqueHandle() { reset(); }

  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = other.release();
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  Handle get() const noexcept { return handle_; }
  // For interface pointers: link->SetPath(...).
  Handle operator->() const noexcept { return handle_; }
  // Closes what is held and offers the slot to a call that opens into it.
  Handle* put() noexcept {
    reset();
    return &handle_;
  }
  explicit operator bool() const noexcept { return handle_ != empty(); }

  // Gives up ownership without closing.
  [[nodiscard]] Handle release() noexcept { return std::exchange(handle_, empty()); }
  void reset() noexcept {
    if (handle_ != empty()) Close(release());
  }

 private:
  static Handle empty() noexcept {
    if constexpr (Empty == 0) {
      return nullptr;
    } else {
      return reinterpret_cast<Handle>(Empty);
    }
  }

  Handle handle_ = empty();
};

}  // namespace platform
