#pragma once

// A window needs a display. Without one Qt ends the program with a fatal message and an
// abort, which leaves a core dump and several lines about platform plugins; the program says
// instead in one line that it found no display, and exits with status 1.

namespace kelvorin {

// Exits with one line and status 1 when nothing tells Qt where to draw: no DISPLAY, no
// WAYLAND_DISPLAY and no QT_QPA_PLATFORM.
void ExitUnlessDisplayNamed();

// While it lives (around the making of the application object), a display that cannot be
// reached ends the program with one line and status 1 instead of Qt's abort. The platform
// plugins' own warnings are held back meanwhile: after a failure the first of them is the
// reason given; after a success they are passed on as they would have been.
class DisplayFailureGuard {
public:
    DisplayFailureGuard();
    ~DisplayFailureGuard();
    DisplayFailureGuard(const DisplayFailureGuard&) = delete;
    DisplayFailureGuard& operator=(const DisplayFailureGuard&) = delete;
};

} // namespace kelvorin
