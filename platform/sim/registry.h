// The simulated registry: four root keys, keys with typed values, and the
// table of open handles (so a test can show that none is left open).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/win_types.h"
#include "platform/sim/no_case.h"

namespace sim {

struct RegistryValue {
  std::string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct RegistryKey {
  std::string name;
  std::map<std::string, RegistryValue, NoCaseLess> values;
  std::map<std::string, std::shared_ptr<RegistryKey>, NoCaseLess> subkeys;
  // An open that asks for more than read access is denied, as for a key the
  // user may read but not change; so are creating a key below it and
  // deleting it.
  bool read_only = false;
  bool deleted = false;

  // The rights its security allows the user.
  REGSAM allowed_access() const;
};

// The standard right to delete an object, which KEY_ALL_ACCESS includes.
inline constexpr REGSAM delete_access = 0x00010000;

// The rights an open or create asks for, as Windows grants them on a key:
// generic rights mapped to the key's own, MAXIMUM_ALLOWED as all the key
// allows, the registry-view flags dropped. False when it asks for a right
// the key does not allow.
bool grant_access(const RegistryKey& key, REGSAM asked, REGSAM* granted);

class Registry {
 public:
  Registry();

  // Staging: `path` is a backslash-separated sub-key path below a root key.
  RegistryKey& ensure_key(HKEY root, const std::string& path);
  RegistryKey* find_key(HKEY root, const std::string& path);
  void set_value(HKEY root, const std::string& path, const std::string& name, DWORD type,
                 std::vector<BYTE> data);
  // Stores the text and its NUL.
  void set_text(HKEY root, const std::string& path, const std::string& name,
                const std::string& text, DWORD type = REG_SZ);
  void set_dword(HKEY root, const std::string& path, const std::string& name, DWORD number);
  const RegistryValue* find_value(HKEY root, const std::string& path, const std::string& name);
  bool remove_key(HKEY root, const std::string& path);

  // Handles: a predefined root key or one that open() handed out.
  std::shared_ptr<RegistryKey> resolve(HKEY handle) const;
  // The rights a handle carries: those it was opened with; a predefined root
  // key carries all that its key allows. 0 for no handle at all.
  REGSAM access_of(HKEY handle) const;
  std::shared_ptr<RegistryKey> walk(const std::shared_ptr<RegistryKey>& from,
                                    const std::string& path, bool create);
  // Whether the keys missing on `path` below `from` may be made: the deepest
  // key that exists must let the user create keys below it.
  bool may_create(const std::shared_ptr<RegistryKey>& from, const std::string& path);
  HKEY open(std::shared_ptr<RegistryKey> key, REGSAM access);
  bool close(HKEY handle);
  int open_handles() const { return static_cast<int>(handles_.size()); }

 private:
  std::map<ULONG_PTR, std::shared_ptr<RegistryKey>> roots_;
  struct OpenKey {
    std::shared_ptr<RegistryKey> key;
    REGSAM access = 0;
  };
  std::map<ULONG_PTR, OpenKey> handles_;
  ULONG_PTR next_handle_ = 0x1000;
};

// The name Windows gives a predefined root key, for the call log.
std::string root_key_name(HKEY key);

}  // namespace sim
