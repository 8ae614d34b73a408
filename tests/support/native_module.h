// The JVM's part, played by a Windows program: loads zozudu.dll with
// LoadLibrary, finds each entry point by the name the JVM would look up, and
// calls it through its method table row with a JNI environment of our own.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <jni.h>

#include "platform/unique_handle.h"
#include "tests/support/entry_points.h"

namespace test_support {

// The name under which the JVM looks the method up in this build's DLL:
// _Java_qav_Native_<method>@<bytes> on 32-bit Windows, Java_qav_Native_<method> on 64-bit.
std::string exported_name(const test_support::EntryPoint& method);

class NativeModule {
 public:
  explicit NativeModule(const std::string& dll_path);
  NativeModule(const NativeModule&) = delete;
  NativeModule& operator=(const NativeModule&) = delete;

  bool loaded() const { return static_cast<bool>(module_); }
  HMODULE handle() const { return module_.get(); }
  // Frees the DLL; true when FreeLibrary succeeded.
  bool unload();

  // The method's entry point as the DLL exports it; null when it does not.
  void* entry(const test_support::EntryPoint& method) const;
  // Calls the method of that name with these arguments (as many as it
  // takes); aborts when the table has no such method or the DLL does not
  // export it.
  test_support::Answer call(JNIEnv* env, const std::string& method,
                            const std::vector<jstring>& args) const;

 private:
  // Freed at the end of the object's life unless unload() freed it first.
  platform::UniqueHandle<HMODULE, &::FreeLibrary> module_;
};

}  // namespace test_support
