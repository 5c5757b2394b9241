/*
 * Sends a web address to one opener shared by the whole process, which starts as the desktop's
 * handler.
 */
#include "services/web_address.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace kelvorin {

namespace {

void OpenWithDesktop(const std::string& address) {
    QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(address)));
}

std::function<void(const std::string&)>& CurrentOpener() {
    static std::function<void(const std::string&)> opener = OpenWithDesktop;
    return opener;
}

} // namespace

void OpenWebAddress(const std::string& address) {
    CurrentOpener()(address);
}

void SetWebAddressOpener(std::function<void(const std::string&)> opener) {
    // An empty function brings the desktop's handler back, so OpenWebAddress finds an opener it
    // can call.
    CurrentOpener() = opener ? std::move(opener) : OpenWithDesktop;
}

} // namespace kelvorin
