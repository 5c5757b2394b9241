#pragma once

// libcups, opened at the first print instead of being linked to the program. With the
// libraries it brings along (TLS, Kerberos, zeroconf) it would add about a tenth to the
// memory of every start, and most starts only calculate and save.

#include <cups/cups.h>

#include <string>

namespace kelvorin {

// Every libcups function the program calls, named once: the table below and its loading
// are both made from this list.
#define KELVORIN_CUPS_FUNCTIONS(F)                                                                 \
    F(cupsAddOption)                                                                               \
    F(cupsCancelJob2)                                                                              \
    F(cupsDoRequest)                                                                               \
    F(cupsEncodeOptions2)                                                                          \
    F(cupsEncryption)                                                                              \
    F(cupsFreeOptions)                                                                             \
    F(cupsGetResponse)                                                                             \
    F(cupsLastError)                                                                               \
    F(cupsLastErrorString)                                                                         \
    F(cupsServer)                                                                                  \
    F(cupsStartDocument)                                                                           \
    F(cupsUser)                                                                                    \
    F(cupsWriteRequestData)                                                                        \
    F(httpAssembleURIf)                                                                            \
    F(httpClose)                                                                                   \
    F(httpConnect2)                                                                                \
    F(ippAddInteger)                                                                               \
    F(ippAddString)                                                                                \
    F(ippAddStrings)                                                                               \
    F(ippContainsString)                                                                           \
    F(ippDelete)                                                                                   \
    F(ippFindAttribute)                                                                            \
    F(ippGetInteger)                                                                               \
    F(ippGetStatusCode)                                                                            \
    F(ippNewRequest)                                                                               \
    F(ippPort)

// The functions of one opened libcups, each with the type its header declares.
struct CupsLibrary {
#define KELVORIN_CUPS_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
    KELVORIN_CUPS_FUNCTIONS(KELVORIN_CUPS_FUNCTION_POINTER)
#undef KELVORIN_CUPS_FUNCTION_POINTER
};

// The library file the system's libcups is found under.
inline constexpr const char* kCupsLibraryFile = "libcups.so.2";

// Opens the library file (a name searched where the system keeps its libraries) and finds
// every function in it. False, with the reason in error, when the file cannot be opened or
// lacks one of the functions; the library stays open for the rest of the run either way.
bool OpenCupsLibrary(const char* file, CupsLibrary& library, std::string& error);

// The system's libcups, opened at the first call and kept for the run; null when it cannot
// be opened, with the reason in error.
const CupsLibrary* SystemCups(std::string& error);

} // namespace kelvorin
