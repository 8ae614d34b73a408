// Text in the platform's own code pages, for expectations that depend on the
// ANSI code page or the C runtime's locale: each answer comes from the
// platform (Wine's code page tables, the runtime's own wctomb), never from a
// table of ours, so the tests hold under any code page Wine runs in.
#pragma once

#include <string>

namespace wine {

std::wstring widen_utf8(const std::string& utf8);
std::string utf8_of(const std::wstring& wide);
// The ANSI code page's text read back as UTF-16 (MultiByteToWideChar, CP_ACP).
std::wstring widen_ansi(const std::string& ansi);
// Whether the ANSI code page holds this unit as itself: no default character
// and no best-fit stand-in.
bool ansi_holds(wchar_t unit);
// The most bytes a character takes in the ANSI code page (2 for 932).
unsigned ansi_max_char_size();

// msvcrt.dll's, the runtime the DLL imports, so its locale is the one the DLL
// switched: wctomb of each unit in its current locale, rejected units left
// out; and MB_CUR_MAX.
std::string runtime_narrow(const std::wstring& units);
int runtime_mb_cur_max();

}  // namespace wine
