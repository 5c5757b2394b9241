#pragma once

// The application object: start-up, the title, and the standard error report that shows
// every failure that leaves an event handler, after which the event loop goes on.

#include <QApplication>

#include <exception>
#include <functional>
#include <string>

namespace kelvorin {

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    // The executable's name by the title rule; captions the error box.
    std::string Title() const;

    // Shows the standard error report for a failure: a modal box with the stop icon and one
    // OK button, owned by the application, the exception's message by the report rule.
    void ShowException(const std::exception& failure) const;

    // Runs an event handler; a failure that leaves it goes to the error report.
    static void RunHandler(const std::function<void()>& handler);

    // The box itself, replaceable so that tests see the report instead of blocking on it.
    using ErrorBox = std::function<void(const std::string& caption, const std::string& text)>;
    static void SetErrorBox(ErrorBox box);

    bool notify(QObject* receiver, QEvent* event) override;
};

// The running application object.
TApplication& Application();

} // namespace kelvorin
