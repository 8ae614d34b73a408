// Which registry calls a key handle allows, by the rights it was opened with,
// as Windows rules: reading a value needs KEY_QUERY_VALUE on the handle,
// writing or deleting one KEY_SET_VALUE; creating or deleting a key below it
// needs no right on the handle (those are checked against the key's own
// security). One table, run by the host tests against the simulated registry
// and by the Windows test host against Wine's, so that the simulation refuses
// what Windows refuses.
#pragma once

#include <string>
#include <vector>

#include "platform/win.h"

namespace test_support {

enum class RegistryCall { query_value, set_value, delete_value, create_key, delete_key };

struct AccessRule {
  const char* opened_as;
  REGSAM opened_with;
  RegistryCall call;
  LSTATUS expected;
};

constexpr REGSAM generic_read = 0x80000000u, generic_write = 0x40000000;

inline const AccessRule access_rules[] = {
    {"KEY_READ", KEY_READ, RegistryCall::query_value, ERROR_SUCCESS},
    {"KEY_READ", KEY_READ, RegistryCall::set_value, ERROR_ACCESS_DENIED},
    {"KEY_READ", KEY_READ, RegistryCall::delete_value, ERROR_ACCESS_DENIED},
    {"KEY_READ", KEY_READ, RegistryCall::create_key, ERROR_SUCCESS},
    {"KEY_READ", KEY_READ, RegistryCall::delete_key, ERROR_SUCCESS},
    {"KEY_SET_VALUE", KEY_SET_VALUE, RegistryCall::query_value, ERROR_ACCESS_DENIED},
    {"KEY_SET_VALUE", KEY_SET_VALUE, RegistryCall::set_value, ERROR_SUCCESS},
    {"KEY_SET_VALUE", KEY_SET_VALUE, RegistryCall::delete_value, ERROR_SUCCESS},
    {"KEY_WRITE", KEY_WRITE, RegistryCall::query_value, ERROR_ACCESS_DENIED},
    {"KEY_WRITE", KEY_WRITE, RegistryCall::set_value, ERROR_SUCCESS},
    {"KEY_QUERY_VALUE", KEY_QUERY_VALUE, RegistryCall::set_value, ERROR_ACCESS_DENIED},
    {"GENERIC_READ", generic_read, RegistryCall::query_value, ERROR_SUCCESS},
    {"GENERIC_READ", generic_read, RegistryCall::set_value, ERROR_ACCESS_DENIED},
    {"GENERIC_WRITE", generic_write, RegistryCall::query_value, ERROR_ACCESS_DENIED},
    {"GENERIC_WRITE", generic_write, RegistryCall::delete_value, ERROR_SUCCESS},
    {"KEY_ALL_ACCESS", KEY_ALL_ACCESS, RegistryCall::query_value, ERROR_SUCCESS},
    {"KEY_ALL_ACCESS", KEY_ALL_ACCESS, RegistryCall::set_value, ERROR_SUCCESS},
    {"KEY_ALL_ACCESS", KEY_ALL_ACCESS, RegistryCall::delete_value, ERROR_SUCCESS},
};

inline const char* registry_call_name(RegistryCall call) {
  switch (call) {
    case RegistryCall::query_value: return "RegQueryValueExA";
    case RegistryCall::set_value: return "RegSetValueExA";
    case RegistryCall::delete_value: return "RegDeleteValueA";
    case RegistryCall::create_key: return "RegCreateKeyExA";
    case RegistryCall::delete_key: return "RegDeleteKeyA";
  }
  return "?";
}

inline LSTATUS create_key_with(HKEY parent, const char* path, REGSAM access, HKEY* key) {
  return win::RegCreateKeyExA(parent, path, 0, nullptr, 0, access, nullptr, key, nullptr);
}

inline LSTATUS perform_registry_call(HKEY key, RegistryCall call) {
  static const BYTE one[] = {'1', 0};
  switch (call) {
    case RegistryCall::query_value: {
      BYTE data[8];
      DWORD size = sizeof data;
      return win::RegQueryValueExA(key, "v", nullptr, nullptr, data, &size);
    }
    case RegistryCall::set_value: return win::RegSetValueExA(key, "v", 0, REG_SZ, one, sizeof one);
    case RegistryCall::delete_value: return win::RegDeleteValueA(key, "v");
    case RegistryCall::create_key: {
      HKEY made = nullptr;
      LSTATUS status = create_key_with(key, "made", KEY_ALL_ACCESS, &made);
      if (made) win::RegCloseKey(made);
      return status;
    }
    case RegistryCall::delete_key: return win::RegDeleteKeyA(key, "leaf");
  }
  return ERROR_INVALID_PARAMETER;
}

// Runs every rule on a fresh handle to `path` below `root`, a key the user
// may change, with a value "v" and a leaf key "leaf" staged before each; one
// line for each rule whose answer differs, or for a step that failed.
inline std::vector<std::string> broken_access_rules(HKEY root, const char* path) {
  std::vector<std::string> broken;
  for (const auto& rule : access_rules) {
    std::string label =
        std::string(registry_call_name(rule.call)) + " on a key opened with " + rule.opened_as;
    HKEY full = nullptr, leaf = nullptr, limited = nullptr;
    static const BYTE staged[] = {'0', 0};
    if (create_key_with(root, path, KEY_ALL_ACCESS, &full) != ERROR_SUCCESS ||
        win::RegSetValueExA(full, "v", 0, REG_SZ, staged, sizeof staged) != ERROR_SUCCESS ||
        create_key_with(full, "leaf", KEY_ALL_ACCESS, &leaf) != ERROR_SUCCESS) {
      broken.push_back(label + ": could not stage the key");
    } else if (win::RegOpenKeyExA(root, path, 0, rule.opened_with, &limited) != ERROR_SUCCESS) {
      broken.push_back(label + ": the open was refused");
    } else {
      LSTATUS answer = perform_registry_call(limited, rule.call);
      if (answer != rule.expected) {
        broken.push_back(label + ": " + std::to_string(answer) + ", not " +
                         std::to_string(rule.expected));
      }
    }
    for (HKEY key : {limited, leaf}) {
      if (key) win::RegCloseKey(key);
    }
    if (full) {
      win::RegDeleteKeyA(full, "leaf");
      win::RegDeleteKeyA(full, "made");
      win::RegCloseKey(full);
    }
  }
  return broken;
}

}  // namespace test_support
