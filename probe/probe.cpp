// The probe: loads zozudu.dll as the JVM would and prints every method's
// answer on this machine as a table.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/support/fake_jni.h"
#include "tests/support/native_module.h"

namespace {

struct Step {
  const char* method;
  std::vector<std::string> arguments;  // standard UTF-8
};

// What the probe asks, in order; a method may appear more than once.
const std::vector<Step> steps = {
    {"getSystemDirectory", {}},
    {"getWindowsDirectory", {}},
    {"getCurrentDir", {}},
    {"chdir", {"C:\\windows"}},
    {"getCurrentDir", {}},
    {"chdir", {"C:\\no such folder"}},
    {"getShortPathName", {"C:\\Program Files"}},
    {"getShortPathName", {"C:\\no such folder"}},
    {"getStartupDir", {}},
    {"createSC",
     {"{temp}\\probe.lnk", "C:\\windows\\notepad.exe", "zozudu probe", "C:\\windows", "/a",
      "C:\\windows\\notepad.exe", "Minimized"}},
    {"createSC",
     {"{temp}\\no such folder\\probe.lnk", "C:\\windows\\notepad.exe", "", "", "", "", ""}},
    {"shellExecute", {"C:\\no such folder\\nothing.exe"}},
    // reboot is never called: it would restart the machine.
    {"desWin", {}},
    // A registry round trip under a key of the probe's own, removed at the end.
    {"setReg", {"HKEY_CURRENT_USER", "Software\\zozudu\\Probe", "text", "probe \u00E9"}},
    {"getRegString", {"HKEY_CURRENT_USER", "Software\\zozudu\\Probe", "text"}},
    {"setRegDWord", {"HKEY_CURRENT_USER", "Software\\zozudu\\Probe", "number", "65"}},
    {"getRegString", {"HKEY_CURRENT_USER", "Software\\zozudu\\Probe", "number"}},
    {"getRegString", {"hkey_current_user", "Software\\zozudu\\Probe", "text"}},
    {"delReg", {"HKEY_CURRENT_USER", "Software\\zozudu\\Probe", "text"}},
    {"delReg", {"HKEY_CURRENT_USER", "Software\\zozudu\\Probe", "text"}},
    {"delRegKey", {"HKEY_CURRENT_USER", "Software\\zozudu\\Probe"}},
    {"delRegKey", {"HKEY_CURRENT_USER", "Software\\zozudu"}},
    {"getRegString", {"HKEY_CURRENT_USER", "Software\\zozudu\\Probe", "text"}},
    // The machine, its display and its processor.
    {"getComputerName", {}},
    {"getRAM", {}},
    {"getCPUVendor", {}},
    {"getCPUSpeed", {}},
    {"getScreenX", {}},
    {"getScreenY", {}},
    {"getColorBits", {}},
    {"getMaxScreenWidth", {}},
    {"getMaxScreenHeight", {}},
    // The drives: one pass of the enumerator and the start of the next.
    {"getLogicalDrives", {}},
    {"getLogicalDriveStrings", {}},
    {"getLogicalDriveStrings", {}},
    {"getLogicalDriveStrings", {}},
    {"getLogicalDriveStrings", {}},
    {"getLogicalDriveStrings", {}},
    {"getDriveType", {"C:\\"}},
    {"getDriveType", {"Z:\\"}},
    {"getDriveType", {"Q:\\"}},
    {"isHD", {"C:\\"}},
    {"isHD", {"Q:\\"}},
    {"getDiskFreeSpace", {"C:\\"}},
    {"getDiskFreeSpace", {"Q:\\"}},
    {"getFirstBootableDrive", {}},
    {"getCurrentDir", {}},
};

// "{temp}" in an argument stands for a fresh folder below the temporary one.
std::string expand(const std::string& argument, const std::string& temp) {
  std::string text = argument;
  auto at = text.find("{temp}");
  if (at != std::string::npos) text.replace(at, 6, temp);
  return text;
}

// What createSC saved: the file's size and the ShowCommand stored at offset 0x3C.
void show_saved_shortcut(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    std::printf("\nshortcut %s: not saved\n", path.c_str());
    return;
  }
  unsigned char bytes[4096];
  std::size_t size = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  unsigned long show = 0;
  for (int i = 3; size >= 0x40 && i >= 0; --i) show = show << 8 | bytes[0x3C + i];
  std::printf("\nshortcut %s: %u bytes, shell link header %s, ShowCommand %lu\n", path.c_str(),
              static_cast<unsigned>(size), size >= 4 && bytes[0] == 0x4C ? "yes" : "no", show);
}

// The machine this probe (and so the DLL it loads) is built for.
#if defined(__aarch64__)
constexpr const char* machine = "ARM64";
#elif defined(__x86_64__)
constexpr const char* machine = "x86-64";
#else
constexpr const char* machine = "x86";
#endif

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

int main(int argc, char** argv) {
  std::string dll = argc > 1 ? argv[1] : "zozudu.dll";
  test_support::NativeModule module(dll);
  if (!module.loaded()) {
    std::printf("zozudu probe: cannot load %s (error %lu)\n", dll.c_str(), GetLastError());
    return 1;
  }
  int exported = 0;
  for (const auto& m : test_support::methods()) exported += module.entry(m) != nullptr;
  std::printf("zozudu probe: %s, %s, %d of %d methods exported\n\n", dll.c_str(), machine, exported,
              static_cast<int>(test_support::methods().size()));
  std::printf("%-22s %-16s %s\n", "method", "answer", "arguments");
  std::printf("%-22s %-16s %s\n", "------", "------", "---------");

  char temp_path[MAX_PATH];
  GetTempPathA(MAX_PATH, temp_path);
  std::string temp = std::string(temp_path) + "zozudu-probe";
  CreateDirectoryA(temp.c_str(), nullptr);
  DeleteFileA((temp + "\\probe.lnk").c_str());

  int failures = exported == static_cast<int>(test_support::methods().size()) ? 0 : 1;
  std::set<std::string> called;
  for (const auto& step : steps) {
    test_support::FakeJni java;
    std::vector<jstring> args;
    std::string shown_args;
    for (const auto& a : step.arguments) {
      args.push_back(java.make_utf8(expand(a, temp)));
      shown_args += (shown_args.empty() ? "" : ", ") + quoted(a);
    }
    std::string answer = test_support::shown(module.call(java.jni(), step.method, args), java);
    if (!java.clean()) {
      answer += "   [JNI misuse]";
      failures = 1;
    }
    std::printf("%-22s %-16s %s\n", step.method, answer.c_str(), shown_args.c_str());
    called.insert(step.method);
  }
  for (const auto& m : test_support::methods()) {
    if (!called.count(m.name)) {
      std::printf("%-22s %-16s\n", m.name, "(exported; the probe never calls it)");
    }
  }
  show_saved_shortcut(temp + "\\probe.lnk");
  std::fflush(stdout);
  return failures;
}
