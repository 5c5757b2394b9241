#pragma once

// A folder of its own for each test, removed with everything in it afterwards.

#include <filesystem>
#include <string>
#include <string_view>

namespace kelvorin {

class TemporaryFolder {
public:
    // The folder can be read and entered by every user, so that a save run as another user
    // meets the permissions of the file or folder under test, not those of the folder above.
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

    // The bytes of a file in the folder, exactly as stored.
    std::string Read(std::string_view name) const;
    void Write(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

} // namespace kelvorin
