/*
 * Reads only the mode bits and owner ids of stat results the caller already took; nothing here
 * touches the file system.
 */
#include "log/shared_folder.h"

namespace kelvorin {

bool OthersMayWriteIn(const struct stat& folder) {
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool IsLogOfFolder(const struct stat& file, const struct stat& folder) {
    return !OthersMayWriteIn(folder) || file.st_uid == folder.st_uid;
}

bool MayCreateLogIn(const struct stat& folder, uid_t user) {
    return !OthersMayWriteIn(folder) || user == folder.st_uid;
}

} // namespace kelvorin
