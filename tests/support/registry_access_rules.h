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

namespace registry_rules {

enum class Call { query_value, set_value, delete_value, create_key, delete_key };

struct AccessRule {
  const char* opened_as;
  REGSAM opened_with;
  Call call;
  LSTATUS expected;
};

constexpr REGSAM generic_read = 0x80000000u, generic_write = 0x40000000;

inline const AccessRule access_rules[] = {
    {"KEY_READ", KEY_READ, Call::query_value, ERROR_SUCCESS},
    {"KEY_READ", KEY_READ, Call::set_value, ERROR_ACCESS_DENIED},
    {"KEY_READ", KEY_READ, Call::delete_value, ERROR_ACCESS_DENIED},
    {"KEY_READ", KEY_READ, Call::create_key, ERROR_SUCCESS},
    {"KEY_READ", KEY_READ, Call::delete_key, ERROR_SUCCESS},
    {"KEY_SET_VALUE", KEY_SET_VALUE, Call::query_value, ERROR_ACCESS_DENIED},
    {"KEY_SET_VALUE", KEY_SET_VALUE, Call::set_value, ERROR_SUCCESS},
    {"KEY_SET_VALUE", KEY_SET_VALUE, Call::delete_value, ERROR_SUCCESS},
    {"KEY_WRITE", KEY_WRITE, Call::query_value, ERROR_ACCESS_DENIED},
    {"KEY_WRITE", KEY_WRITE, Call::set_value, ERROR_SUCCESS},
    {"KEY_QUERY_VALUE", KEY_QUERY_VALUE, Call::set_value, ERROR_ACCESS_DENIED},
    {"GENERIC_READ", generic_read, Call::query_value, ERROR_SUCCESS},
    {"GENERIC_READ", generic_read, Call::set_value, ERROR_ACCESS_DENIED},
    {"GENERIC_WRITE", generic_write, Call::query_value, ERROR_ACCESS_DENIED},
    {"GENERIC_WRITE", generic_write, Call::delete_value, ERROR_SUCCESS},
    {"KEY_ALL_ACCESS", KEY_ALL_ACCESS, Call::query_value, ERROR_SUCCESS},
    {"KEY_ALL_ACCESS", KEY_ALL_ACCESS, Call::set_value, ERROR_SUCCESS},
    {"KEY_ALL_ACCESS", KEY_ALL_ACCESS, Call::delete_value, ERROR_SUCCESS},
};

inline const char* call_name(Call call) {
  switch (call) {
    case Call::query_value: return "RegQueryValueExA";
    case Call::set_value: return "RegSetValueExA";
    case Call::delete_value: return "RegDeleteValueA";
    case Call::create_key: return "RegCreateKeyExA";
    case Call::delete_key: return "RegDeleteKeyA";
  }
  return "?";
}

inline LSTATUS make(HKEY parent, const char* path, REGSAM access, HKEY* key) {
  return win::RegCreateKeyExA(parent, path, 0, nullptr, 0, access, nullptr, key, nullptr);
}

inline LSTATUS perform(HKEY key, Call call) {
  static const BYTE one[] = {'1', 0};
  switch (call) {
    case Call::query_value: {
      BYTE data[8];
      DWORD size = sizeof data;
      return win::RegQueryValueExA(key, "v", nullptr, nullptr, data, &size);
    }
    case Call::set_value: return win::RegSetValueExA(key, "v", 0, REG_SZ, one, sizeof one);
    case Call::delete_value: return win::RegDeleteValueA(key, "v");
    case Call::create_key: {
      HKEY made = nullptr;
      LSTATUS status = make(key, "made", KEY_ALL_ACCESS, &made);
      if (made) win::RegCloseKey(made);
      return status;
    }
    case Call::delete_key: return win::RegDeleteKeyA(key, "leaf");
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
        std::string(call_name(rule.call)) + " on a key opened with " + rule.opened_as;
    HKEY full = nullptr, leaf = nullptr, limited = nullptr;
    static const BYTE staged[] = {'0', 0};
    if (make(root, path, KEY_ALL_ACCESS, &full) != ERROR_SUCCESS ||
        win::RegSetValueExA(full, "v", 0, REG_SZ, staged, sizeof staged) != ERROR_SUCCESS ||
        make(full, "leaf", KEY_ALL_ACCESS, &leaf) != ERROR_SUCCESS) {
      broken.push_back(label + ": could not stage the key");
    } else if (win::RegOpenKeyExA(root, path, 0, rule.opened_with, &limited) != ERROR_SUCCESS) {
      broken.push_back(label + ": the open was refused");
    } else {
      LSTATUS answer = perform(limited, rule.call);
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

}  // namespace registry_rules
