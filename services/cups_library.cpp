#include "services/cups_library.h"

#include <dlfcn.h>

namespace kelvorin {

namespace {

std::string LastLoaderError() {
    const char* text = dlerror();
    return text != nullptr ? text : "unknown error";
}

// Points function at the symbol name in the library; false when it has none.
template <typename Function>
bool Find(void* handle, const char* name, Function& function, std::string& error) {
    dlerror();
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        error = LastLoaderError();
        return false;
    }
    // POSIX guarantees that a function's address survives the trip through void*.
    function = reinterpret_cast<Function>(symbol);
    return true;
}

struct OpenedCups {
    CupsLibrary library;
    bool opened = false;
    std::string error;
};

} // namespace

bool OpenCupsLibrary(const char* file, CupsLibrary& library, std::string& error) {
    // Never closed: libcups keeps per-thread state whose clean-up lives in the library.
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = LastLoaderError();
        return false;
    }
#define KELVORIN_FIND_CUPS_FUNCTION(name)                                                          \
    if (!Find(handle, #name, library.name, error)) {                                               \
        return false;                                                                              \
    }
    KELVORIN_CUPS_FUNCTIONS(KELVORIN_FIND_CUPS_FUNCTION)
#undef KELVORIN_FIND_CUPS_FUNCTION
    return true;
}

const CupsLibrary* SystemCups(std::string& error) {
    static const OpenedCups cups = [] {
        OpenedCups result;
        result.opened = OpenCupsLibrary(kCupsLibraryFile, result.library, result.error);
        return result;
    }();
    if (!cups.opened) {
        error = cups.error;
        return nullptr;
    }
    return &cups.library;
}

} // namespace kelvorin
