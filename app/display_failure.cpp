/*
 * Puts a message handler in Qt's place while the application object is made. Messages of the
 * platform categories are collected, others go straight on, and a fatal one ends the process. The
 * collected messages and the previous handler are shared by the whole file, so only one guard may
 * live at a time.
 */
#include "app/display_failure.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kelvorin {

namespace {

// Category is a copy because the context Qt hands over holds only a pointer to it.
struct HeldMessage {
    QtMsgType Type;
    std::string Category;
    QString Text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> held;

// A variable set to an empty string counts as not set.
bool Named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

[[noreturn]] void ExitWithLine(const std::string& line) {
    std::fprintf(stderr, "kelvorin: %s\n", line.c_str());
    // Nothing of the half-made application object is to run again, no handler at exit.
    std::_Exit(1);
}

std::string FirstLine(const QString& text) {
    std::string line = text.section(QLatin1Char('\n'), 0, 0).trimmed().toStdString();
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20) {
            c = '?';
        }
    }
    return line;
}

void PassOn(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (previousHandler != nullptr) {
        previousHandler(type, context, text);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    }
}

void HoldPlatformMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // The first held message is nearest to the cause; the fatal text serves when none was
        // held. The process ends here because Qt aborts once a handler returns from a fatal
        // message.
        const QString reason = held.empty() ? text : held.front().Text;
        ExitWithLine("cannot open the window: " + FirstLine(reason));
    }
    const std::string category = context.category != nullptr ? context.category : "";
    if (category.starts_with("qt.qpa")) {
        held.push_back({type, category, text});
        return;
    }
    PassOn(type, context, text);
}

} // namespace

void ExitUnlessDisplayNamed() {
    if (!Named("DISPLAY") && !Named("WAYLAND_DISPLAY") && !Named("QT_QPA_PLATFORM")) {
        ExitWithLine("no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY "
                     "is set)");
    }
}

DisplayFailureGuard::DisplayFailureGuard() {
    previousHandler = qInstallMessageHandler(HoldPlatformMessages);
}

DisplayFailureGuard::~DisplayFailureGuard() {
    // Put back first, so that messages from now on no longer reach the list being emptied. The
    // held ones follow in their order, without the source position, which was not kept.
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.Category.c_str());
        PassOn(message.Type, context, message.Text);
    }
    held.clear();
}

} // namespace kelvorin
