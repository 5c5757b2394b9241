#include "services/application.h"

#include "base/error_report.h"

#include <QMessageBox>
#include <QString>

namespace kelvorin {

namespace {

void ShowErrorBox(const std::string& caption, const std::string& text) {
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok);
    // A message may carry words from outside (a print server's reason, a printer's or a
    // file's name): markup in them shows as the characters it is, never as a heading or a
    // link.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

TApplication::ErrorBox& CurrentErrorBox() {
    static TApplication::ErrorBox box = ShowErrorBox;
    return box;
}

} // namespace

// Closing the main window, the last one, ends the event loop: Qt's default.
TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv) {}

std::string TApplication::Title() const {
    return ApplicationTitle(applicationFilePath().toStdString());
}

void TApplication::ShowException(const std::exception& failure) const {
    CurrentErrorBox()(Title(), ErrorReportText(failure.what()));
}

void TApplication::RunHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        Application().ShowException(failure);
    }
}

void TApplication::SetErrorBox(ErrorBox box) {
    // An empty function brings the message box back, so the stored box can always be called.
    CurrentErrorBox() = box ? std::move(box) : ErrorBox(ShowErrorBox);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    // Handlers run through RunHandler; this catches what escapes anywhere else.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& failure) {
        ShowException(failure);
        // The event counts as handled, although the exception cut its delivery short.
        return true;
    }
}

TApplication& Application() {
    // The cast is unchecked: a TApplication must exist before the first call.
    return *static_cast<TApplication*>(QCoreApplication::instance());
}

} // namespace kelvorin
