#pragma once

// A runtime folder of the process's own for Qt, made only where the environment names none:
// a command started from cron, sudo or a bare shell. Qt asks for the runtime folder as its
// platform starts; without one it warns on standard error and makes a folder of its own
// under the temporary folder, which it leaves behind. The folder is made with mkdtemp (mode
// 0700, a name no other user can take first) and removed, with the setting, at the end of
// the object's life.

#include <string>

namespace kelvorin {

class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder();
    ~PrivateRuntimeFolder();
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

private:
    // Empty where XDG_RUNTIME_DIR names a folder already, or no folder could be made; Qt
    // then says what it says.
    std::string path_;
};

} // namespace kelvorin
