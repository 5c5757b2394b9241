#include "app/background_save.h"

#include "services/application.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>

#include <chrono>

namespace kelvorin {

namespace {

using namespace std::chrono_literals;

// A save to a local disk takes a few milliseconds; only a longer one shows Save unavailable,
// so that the window does not flicker at every save.
constexpr auto kMomentBeforeShowingTheWait = 150ms;

} // namespace

BackgroundSave::BackgroundSave(QWidget* saveButton, QObject* parent)
    : QObject(parent)
    , saveButton_(saveButton) {
    slowSave_.setSingleShot(true);
    slowSave_.setInterval(kMomentBeforeShowingTheWait);
    connect(&slowSave_, &QTimer::timeout, this, [this] { saveButton_->setEnabled(false); });
}

BackgroundSave::~BackgroundSave() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

void BackgroundSave::Start(std::function<void()> save) {
    if (busy_) {
        return;
    }
    if (worker_.joinable()) {
        worker_.join();
    }
    busy_ = true;
    slowSave_.start();
    worker_ = std::thread([this, save = std::move(save)] {
        std::exception_ptr failure;
        try {
            save();
        } catch (...) {
            failure = std::current_exception();
        }
        // Told on the window's thread. Should the window be gone by then, the destructor has
        // waited for this thread and the queued call is dropped with the object.
        const auto report = [this, failure] { Report(failure); };
        QMetaObject::invokeMethod(this, report, Qt::QueuedConnection);
    });
}

void BackgroundSave::Report(std::exception_ptr failure) {
    worker_.join();
    slowSave_.stop();
    saveButton_->setEnabled(true);
    busy_ = false;
    Q_EMIT Finished();
    if (failure) {
        TApplication::RunHandler([failure] { std::rethrow_exception(failure); });
    }
}

void BackgroundSave::WaitForFinished() {
    if (!busy_) {
        return;
    }
    QEventLoop loop;
    connect(this, &BackgroundSave::Finished, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace kelvorin
