// A function of a library loaded with dlopen, looked up by its name into a pointer of its
// own type: the stores load their database libraries only when a database is opened.
#pragma once

#include <dlfcn.h>

namespace kit {

// Sets function to the library's function of that name; false when it has none.
template <typename Function>
bool found(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace kit
