// The registry operations of the seam, answered from the simulated registry.
// A handle carries the rights it was opened with, and each call needs its own
// on the handle it is given, as Windows checks them: reading a value
// KEY_QUERY_VALUE, writing or deleting one KEY_SET_VALUE. Opening, creating
// and deleting a key need none on the parent handle: they are checked
// against the key's own security instead.
#include <cstring>

#include "platform/sim/operation.h"
#include "platform/win.h"

namespace win {

namespace {

using sim::machine;

std::string bytes_hex(const BYTE* data, DWORD size) {
  std::string out;
  for (DWORD i = 0; i < size; ++i) {
    if (i) out += ' ';
    out += sim::hex(data[i], 2);
  }
  return out;
}

// The key behind a handle that carries `right`, or the status that refuses
// the call (set in `refused`).
std::shared_ptr<sim::RegistryKey> key_with_right(HKEY handle, REGSAM right, LSTATUS* refused) {
  auto& registry = machine().registry;
  auto held = registry.resolve(handle);
  if (!held) {
    *refused = ERROR_INVALID_HANDLE;
  } else if ((registry.access_of(handle) & right) != right) {
    *refused = ERROR_ACCESS_DENIED;
    held = nullptr;
  } else if (held->deleted) {
    *refused = ERROR_INVALID_HANDLE;
    held = nullptr;
  }
  return held;
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY parent, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) {
  sim::Operation call(sim::Op::RegOpenKeyExA,
                      sim::root_key_name(parent) + " " + sim::quoted(subKey) + " " +
                          std::to_string(options) + " 0x" + sim::hex(access));
  if (call.failed()) return call.failure_or(ERROR_ACCESS_DENIED);
  auto& registry = machine().registry;
  auto from = registry.resolve(parent);
  if (!from) return ERROR_INVALID_HANDLE;
  auto key = registry.walk(from, subKey ? subKey : "", false);
  if (!key) return ERROR_FILE_NOT_FOUND;
  REGSAM granted = 0;
  if (!sim::grant_access(*key, access, &granted)) return ERROR_ACCESS_DENIED;
  *result = registry.open(key, granted);
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD size) {
  sim::Operation call(
      sim::Op::RegQueryValueExA,
      sim::quoted(valueName) + " " + (size ? std::to_string(*size) : std::string("null")));
  if (call.failed()) return call.failure_or(ERROR_FILE_NOT_FOUND);
  LSTATUS refused = ERROR_SUCCESS;
  auto held = key_with_right(key, KEY_QUERY_VALUE, &refused);
  if (!held) return refused;
  auto it = held->values.find(valueName ? valueName : "");
  if (it == held->values.end()) return ERROR_FILE_NOT_FOUND;
  const sim::RegistryValue& value = it->second;
  if (type) *type = value.type;
  DWORD needed = static_cast<DWORD>(value.data.size());
  if (data) {
    if (!size) return ERROR_INVALID_PARAMETER;
    if (*size < needed) {
      // Windows leaves the buffer's content undefined here; a partial copy is
      // the most misleading content, so the simulation writes one.
      std::memcpy(data, value.data.data(), *size);
      *size = needed;
      return ERROR_MORE_DATA;
    }
    if (needed) std::memcpy(data, value.data.data(), needed);
  }
  if (size) *size = needed;
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
  sim::Operation call(sim::Op::RegCloseKey);
  // A failed close still ends the handle's life in the simulation: the
  // caller is not allowed to close it again, so nothing else would.
  bool known = machine().registry.close(key);
  if (call.failed()) return call.failure_or(ERROR_INVALID_HANDLE);
  return known ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegCreateKeyExA(HKEY parent, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options,
                        REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                        LPDWORD disposition) {
  sim::Operation call(
      sim::Op::RegCreateKeyExA,
      sim::root_key_name(parent) + " " + sim::quoted(subKey) + " " + std::to_string(reserved) +
          " " + sim::quoted(className) + " " + std::to_string(options) + " 0x" + sim::hex(access) +
          " " + (security ? "security" : "null") + " " + (disposition ? "disposition" : "null"));
  if (call.failed()) return call.failure_or(ERROR_ACCESS_DENIED);
  if (!subKey || !result) return ERROR_INVALID_PARAMETER;
  auto& registry = machine().registry;
  auto from = registry.resolve(parent);
  if (!from || from->deleted) return ERROR_INVALID_HANDLE;
  auto key = registry.walk(from, subKey, false);
  bool existed = key != nullptr;
  REGSAM granted = 0;
  if (existed) {
    if (!sim::grant_access(*key, access, &granted)) return ERROR_ACCESS_DENIED;
  } else {
    if (!registry.may_create(from, subKey)) return ERROR_ACCESS_DENIED;
    key = registry.walk(from, subKey, true);
    sim::grant_access(*key, access, &granted);  // a key made now allows its maker everything
  }
  *result = registry.open(key, granted);
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD size) {
  sim::Operation call(sim::Op::RegSetValueExA,
                      sim::quoted(valueName) + " " + std::to_string(reserved) + " " +
                          std::to_string(type) + " " + std::to_string(size) + " [" +
                          (data ? bytes_hex(data, size) : std::string("null")) + "]");
  if (call.failed()) return call.failure_or(ERROR_ACCESS_DENIED);
  LSTATUS refused = ERROR_SUCCESS;
  auto held = key_with_right(key, KEY_SET_VALUE, &refused);
  if (!held) return refused;
  if (!data && size) return ERROR_INVALID_PARAMETER;
  std::string name = valueName ? valueName : "";
  held->values[name] = sim::RegistryValue{name, type, std::vector<BYTE>(data, data + size)};
  return ERROR_SUCCESS;
}

LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName) {
  sim::Operation call(sim::Op::RegDeleteValueA, sim::quoted(valueName));
  if (call.failed()) return call.failure_or(ERROR_ACCESS_DENIED);
  LSTATUS refused = ERROR_SUCCESS;
  auto held = key_with_right(key, KEY_SET_VALUE, &refused);
  if (!held) return refused;
  return held->values.erase(valueName ? valueName : "") ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  sim::Operation call(sim::Op::RegDeleteKeyA, sim::root_key_name(key) + " " + sim::quoted(subKey));
  if (call.failed()) return call.failure_or(ERROR_ACCESS_DENIED);
  auto& registry = machine().registry;
  auto from = registry.resolve(key);
  if (!from) return ERROR_INVALID_HANDLE;
  if (!subKey || !*subKey) return ERROR_ACCESS_DENIED;  // a key cannot delete itself this way
  auto target = registry.walk(from, subKey, false);
  if (!target || target == from) return ERROR_FILE_NOT_FOUND;
  // Windows opens the key itself for DELETE, then deletes leaf keys only.
  if (!(target->allowed_access() & sim::delete_access)) return ERROR_ACCESS_DENIED;
  if (!target->subkeys.empty()) return ERROR_ACCESS_DENIED;
  return registry.remove_key(key, subKey) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

}  // namespace win
