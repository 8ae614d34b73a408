#include "wine_test.h"

namespace {

TEST(Exports, EveryMethodIsFoundUnderTheNameTheJvmLooksUp) {
  for (const auto& m : test_support::methods()) {
    EXPECT_NE(wine::module().entry(m), nullptr) << test_support::exported_name(m);
  }
}

TEST(Exports, NoMethodIsFoundUnderAnyOtherName) {
  HMODULE dll = wine::module().handle();
  for (const auto& m : test_support::methods()) {
    std::string plain = std::string("Java_qav_Native_") + m.name;
    std::vector<std::string> others = {"_" + plain, m.stdcall_name};
    if (sizeof(void*) == 4) others.push_back(plain);                              // the 64-bit form
    if (sizeof(void*) == 8) others.push_back(std::string("_") + m.stdcall_name);  // the 32-bit form
    for (const auto& name : others) {
      EXPECT_EQ(GetProcAddress(dll, name.c_str()), nullptr) << name;
    }
  }
}

TEST(Exports, OrdinalsFollowTheTable) {
  HMODULE dll = wine::module().handle();
  for (const auto& m : test_support::methods()) {
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(dll, MAKEINTRESOURCEA(m.ordinal))),
              wine::module().entry(m))
        << m.name << " @" << m.ordinal;
  }
}

}  // namespace
