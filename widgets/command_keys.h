#pragma once

// Keys pressed with Ctrl, Alt or Meta are commands: shortcuts, editing keys, the window
// manager's keys. They never type their text into a field, even where the platform gives
// them one (X11 sends Alt+C with the text "c").
//
// AltGr is no command. On X11 it reports itself as Qt::GroupSwitchModifier and on Wayland
// as no modifier at all, never as Ctrl or Alt, and it types the characters of the layout's
// third level (@ and the euro sign on a German keyboard). Ctrl+Alt, the way Windows reports
// AltGr, cannot be told apart from a Ctrl+Alt shortcut and types nothing.

#include <functional>

class QKeyEvent;

namespace kelvorin {

// Whether the key press may type its text: neither Ctrl, Alt nor Meta is held.
bool TypesText(const QKeyEvent& event);

// Hands the key press to a widget's own key handler. A command key goes without its text,
// so that its shortcut still works but nothing is typed; its acceptance is passed back.
void HandleKeyTypingNoCommand(QKeyEvent* event, const std::function<void(QKeyEvent*)>& handle);

} // namespace kelvorin
