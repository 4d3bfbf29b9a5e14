#pragma once
// Functions of a library opened with dlopen, for the libraries loaded on first use.
#include <dlfcn.h>

namespace korvana {

// Binds one function; false when the library lacks it.
template <typename Function>
bool bindFunction(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace korvana
