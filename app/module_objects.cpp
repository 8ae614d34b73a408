// This file exists to fix the construction order of the process-wide objects.
// The language constructs the objects of one file in the order written and
// destroys them in reverse, but leaves the order across files open: so theApp
// is constructed first and destroyed last, after theRegKey (registry/'s, see
// registry/the_reg_key.h) has closed whatever it still holds. The key's lock
// stands beside it.
#include "app/native_app.h"
#include "registry/the_reg_key.h"

platform::Lock registry::the_reg_key_lock;
CNativeApp theApp;
CRegistryKey theRegKey;
