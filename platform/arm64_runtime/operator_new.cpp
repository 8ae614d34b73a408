// The C++ allocation functions, which libstdc++ would give and Debian does
// not ship for ARM64: the deleting destructors of the application object's
// classes name operator delete. The module allocates nothing with new itself;
// a failed allocation answers null, as nothing in the module throws.
#include <stddef.h>
#include <stdlib.h>

void* operator new(size_t size) { return malloc(size ? size : 1); }
void* operator new[](size_t size) { return malloc(size ? size : 1); }
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }
void operator delete[](void* block, size_t) noexcept { free(block); }
