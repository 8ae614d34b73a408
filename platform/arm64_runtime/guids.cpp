// The class and interface identifiers of the shell link, which mingw-w64's
// libuuid.a would give and Debian does not ship for ARM64: INITGUID turns the
// headers' declarations into definitions, and the linker keeps only those the
// module names.
#include <initguid.h>
#include <windows.h>
#include <objbase.h>
#include <shlguid.h>
#include <shobjidl.h>
