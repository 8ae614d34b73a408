#include "tests/support/native_module.h"

#include <cstdio>
#include <cstdlib>

namespace test_support {

namespace {

[[noreturn]] void misuse(const std::string& what) {
  std::fprintf(stderr, "native module: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace

std::string exported_name(const EntryPoint& method) {
  if (sizeof(void*) == 4) return std::string("_") + method.stdcall_name;
  return std::string("Java_qav_Native_") + method.name;
}

NativeModule::NativeModule(const std::string& dll_path) : module_(LoadLibraryA(dll_path.c_str())) {}

bool NativeModule::unload() {
  if (!module_) return false;
  return FreeLibrary(module_.release()) != 0;
}

void* NativeModule::entry(const test_support::EntryPoint& method) const {
  if (!module_) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(module_.get(), exported_name(method).c_str()));
}

test_support::Answer NativeModule::call(JNIEnv* env, const std::string& name,
                                        const std::vector<jstring>& args) const {
  const test_support::EntryPoint* method = test_support::find_method(name);
  if (!method) misuse("no method " + name + " in the method table");
  void* target = entry(*method);
  if (!target) misuse("the DLL does not export " + exported_name(*method));
  return method->call(target, env, args);
}

}  // namespace test_support
