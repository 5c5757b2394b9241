/*
 * Keeps keys pressed with Ctrl, Alt or Meta from typing by handing the widget's handler a copy of
 * the event without its text.
 */
#include "widgets/command_keys.h"

#include <QKeyEvent>

namespace kelvorin {

bool TypesText(const QKeyEvent& event) {
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return !(event.modifiers() & commands);
}

void HandleKeyTypingNoCommand(QKeyEvent* event, const std::function<void(QKeyEvent*)>& handle) {
    if (event->text().isEmpty() || TypesText(*event)) {
        handle(event);
        return;
    }
    QKeyEvent command(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                      event->nativeVirtualKey(), event->nativeModifiers(), QString(),
                      event->isAutoRepeat(), static_cast<quint16>(event->count()), event->device());
    handle(&command);
    // The handler marks the copy; unless that is carried over, a key it ignored would stop here
    // instead of going on to the parent.
    event->setAccepted(command.isAccepted());
}

} // namespace kelvorin
