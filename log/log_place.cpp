/*
 * Reads one symbolic link without following further ones, and keeps a failed lookup in Error for
 * the caller to check.
 */
#include "log/log_place.h"

#include <cerrno>

namespace kelvorin {

LogPlace FindLogPlace(const std::filesystem::path& file) {
    LogPlace place;
    place.Given = file;
    place.Log = file;
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(file, error);
    if (!error) {
        place.IsLink = true;
        // "a/r.txt" linking to "../b.txt" gives "a/../b.txt", not normalized; a bare file name has
        // an empty parent, leaving the target unchanged.
        place.Log = target.is_absolute() ? target : file.parent_path() / target;
    } else if (error.value() != EINVAL && error.value() != ENOENT) {
        // EINVAL: file is no link; ENOENT: nothing is there yet.
        place.Error = error.value();
    }
    return place;
}

std::string LogPlaceText(const LogPlace& place) {
    if (place.IsLink) {
        return place.Given.string() + " -> " + place.Log.string();
    }
    // Log equals Given here, even when Error is set.
    return place.Given.string();
}

} // namespace kelvorin
