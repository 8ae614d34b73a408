#include "ansi_text.h"

#include <windows.h>

#include <climits>

namespace wine {

namespace {

std::wstring widen(UINT code_page, const std::string& text) {
  int n = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) {
    MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  }
  return wide;
}

// The runtime the DLL imports; loaded already, since the DLL is.
FARPROC runtime_function(const char* name) {
  HMODULE runtime = GetModuleHandleA("msvcrt.dll");
  return runtime ? GetProcAddress(runtime, name) : nullptr;
}

}  // namespace

std::wstring widen_utf8(const std::string& utf8) { return widen(CP_UTF8, utf8); }
std::wstring widen_ansi(const std::string& ansi) { return widen(CP_ACP, ansi); }

std::string utf8_of(const std::wstring& wide) {
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string text(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                        nullptr, nullptr);
  }
  return text;
}

bool ansi_holds(wchar_t unit) {
  char bytes[8];
  BOOL used_default = FALSE;
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &unit, 1, bytes, sizeof bytes, nullptr,
                              &used_default);
  return n > 0 && !used_default && widen_ansi(std::string(bytes, n)) == std::wstring(1, unit);
}

unsigned ansi_max_char_size() {
  CPINFO info{};
  return GetCPInfo(CP_ACP, &info) ? info.MaxCharSize : 0;
}

std::string runtime_narrow(const std::wstring& units) {
  using Wctomb = int(__cdecl*)(char*, wchar_t);
  auto wctomb = reinterpret_cast<Wctomb>(reinterpret_cast<void*>(runtime_function("wctomb")));
  std::string bytes;
  if (!wctomb) return "<no wctomb in msvcrt.dll>";
  for (wchar_t unit : units) {
    char out[MB_LEN_MAX];
    int n = wctomb(out, unit);
    if (n > 0) bytes.append(out, static_cast<size_t>(n));
  }
  return bytes;
}

int runtime_mb_cur_max() {
  using MbCurMax = int(__cdecl*)();
  auto mb_cur_max =
      reinterpret_cast<MbCurMax>(reinterpret_cast<void*>(runtime_function("___mb_cur_max_func")));
  return mb_cur_max ? mb_cur_max() : -1;
}

}  // namespace wine
