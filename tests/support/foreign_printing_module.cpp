// A printing module built for another version of the interface between program and module:
// it has the entry of that version and not the program's, as a module left over from an
// older build would. Its entry is never to be called.

#include <cstdlib>

extern "C" void* kelvorin_make_printer_backend_v1() {
    std::abort();
}
