#pragma once

// How screen readers meet the window's own controls where Qt's interfaces do not fit: a
// caption as the static text it shows, a result as a value shown under a name of its own,
// the link as a link they can follow, and the eye box named by its caption.

namespace kelvorin {

// Registers the interfaces with Qt's accessibility; the first control made does it, once.
void InstallAccessibleControls();

} // namespace kelvorin
