// The simulated registry refuses what Windows refuses: each call needs its
// right on the handle it is given (the same table runs under Wine), and a key
// the user may only read refuses every change.
#include <gtest/gtest.h>

#include "platform/sim/machine.h"
#include "tests/support/registry_access_rules.h"
#include "simulated_machine_test.h"

namespace {

class SimulatedRegistryAccess : public SimulatedMachineTest {};

TEST_F(SimulatedRegistryAccess, AHandleAllowsOnlyWhatItWasOpenedFor) {
  EXPECT_EQ(test_support::broken_access_rules(HKEY_CURRENT_USER, "Software\\zozudu\\Access"),
            std::vector<std::string>{});
  EXPECT_EQ(sim::holdings().registry_keys, 0);
}

TEST_F(SimulatedRegistryAccess, AKeyTheUserMayOnlyReadRefusesEveryChange) {
  auto& registry = sim::machine().registry;
  registry.set_text(HKEY_LOCAL_MACHINE, "Locked", "v", "x");
  registry.ensure_key(HKEY_LOCAL_MACHINE, "Locked").read_only = true;
  registry.ensure_key(HKEY_LOCAL_MACHINE, "Locked\\Leaf").read_only = true;
  auto create = [](const char* path, REGSAM access, HKEY* key) {
    return win::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, access, nullptr, key,
                                nullptr);
  };
  HKEY key = nullptr;
  EXPECT_EQ(win::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Locked", 0, KEY_SET_VALUE, &key),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(create("Locked", KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
  EXPECT_EQ(create("Locked\\New\\Deeper", KEY_READ, &key), ERROR_ACCESS_DENIED);
  EXPECT_EQ(registry.find_key(HKEY_LOCAL_MACHINE, "Locked\\New"), nullptr) << "nothing was made";
  EXPECT_EQ(win::RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Locked\\Leaf"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(sim::holdings().registry_keys, 0);

  // MAXIMUM_ALLOWED is granted as what the key allows: reading.
  ASSERT_EQ(win::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Locked", 0, 0x02000000, &key), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(win::RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  const BYTE one[] = {'1', 0};
  EXPECT_EQ(win::RegSetValueExA(key, "v", 0, REG_SZ, one, sizeof one), ERROR_ACCESS_DENIED);
  EXPECT_EQ(win::RegCloseKey(key), ERROR_SUCCESS);
}

}  // namespace
