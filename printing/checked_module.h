#pragma once

// Loading the printing module from the program's folder, only once it has been checked to be
// the module this program was built with: a module that is missing, damaged or of another
// build is refused with the reason, never loaded or called. Plain C++, for the printer object
// and for the installation check alike.

#include "printing/printing_module.h"

#include <string>

namespace kelvorin {

// One entry of the module, or why there is none.
struct ModuleEntry {
    // The entry's address; null when there is none.
    void* function = nullptr;
    // Why not, naming the module's file ("... is missing", "... is damaged: ..."); empty
    // when function is set.
    std::string failure;
};

// The entry named of the module in folder, checked against expected first. A module whose
// entry is found stays loaded until the program ends (libcups and Qt's PDF writer keep state
// until then); one without it is unloaded again.
ModuleEntry LoadModuleEntry(const std::string& folder, const char* entry,
                            const PrintingModuleRecord& expected);

} // namespace kelvorin
