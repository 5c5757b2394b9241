#include "app/private_runtime_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kelvorin {

PrivateRuntimeFolder::PrivateRuntimeFolder() {
    // Qt takes an empty setting for none.
    const char* named = std::getenv("XDG_RUNTIME_DIR");
    if (named != nullptr && *named != '\0') {
        return;
    }
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error) {
        return;
    }
    std::string name = (temporary / "kelvorin-runtime-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) {
        return;
    }
    path_ = name;
    setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
}

PrivateRuntimeFolder::~PrivateRuntimeFolder() {
    if (path_.empty()) {
        return;
    }
    unsetenv("XDG_RUNTIME_DIR");
    // Only this process can write in a folder of mode 0700; what Qt put there goes with it.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace kelvorin
