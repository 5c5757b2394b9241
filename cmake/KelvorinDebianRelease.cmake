# The Debian release a package of this tree is built for: the machine's own, from
# /etc/os-release. Debian 12 and 13 each need a build of their own (13's libraries carry the
# 64-bit-time names and newer symbol versions), so the package's version says which:
# 1.0.0-1~deb12u1 on Debian 12, 1.0.0-1~deb13u1 on 13. apt orders the 12 build below the 13
# build, and both below a plain 1.0.0-1, so the upgrade from 12 to 13 replaces the package.
# A release without a number (testing, unstable) builds the plain version.
#   KELVORIN_DEBIAN_VERSION    the package's version
#   KELVORIN_DEBIAN_CODENAME   the release's code name (bookworm, trixie), for the changelog
set(KELVORIN_DEBIAN_REVISION 1)
set(KELVORIN_DEBIAN_CODENAME unstable)
set(KELVORIN_DEBIAN_VERSION ${PROJECT_VERSION}-${KELVORIN_DEBIAN_REVISION})
if(EXISTS /etc/os-release)
    file(STRINGS /etc/os-release os_id REGEX "^ID=")
    file(STRINGS /etc/os-release os_version REGEX "^VERSION_ID=")
    file(STRINGS /etc/os-release os_codename REGEX "^VERSION_CODENAME=")
    string(REGEX REPLACE "^VERSION_ID=\"?([0-9]+)\"?$" "\\1" os_version "${os_version}")
    string(REGEX REPLACE "^VERSION_CODENAME=\"?([a-z]+)\"?$" "\\1" os_codename "${os_codename}")
    if(os_id STREQUAL "ID=debian" AND os_version MATCHES "^[0-9]+$")
        set(KELVORIN_DEBIAN_VERSION
            ${PROJECT_VERSION}-${KELVORIN_DEBIAN_REVISION}~deb${os_version}u1)
        set(KELVORIN_DEBIAN_CODENAME ${os_codename})
    endif()
endif()
