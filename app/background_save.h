#pragma once

// Saving a case without stopping the window. A results log on a file server can keep a save
// waiting for seconds (a server restarting, another workstation's lock, a slow network); the
// save runs on a thread of its own meanwhile, and the window goes on repainting and taking
// input. Its success or failure is told when it has ended, never before: a save is never
// reported failed while it may still land.

#include <QObject>
#include <QTimer>

#include <exception>
#include <functional>
#include <thread>

class QWidget;

namespace kelvorin {

class BackgroundSave : public QObject {
    Q_OBJECT
public:
    // saveButton is shown unavailable while a save takes longer than a moment.
    explicit BackgroundSave(QWidget* saveButton, QObject* parent = nullptr);
    // Waits for a save under way: the record is either in the log or its failure is known,
    // never left half done by the program's end.
    ~BackgroundSave() override;
    BackgroundSave(const BackgroundSave&) = delete;
    BackgroundSave& operator=(const BackgroundSave&) = delete;

    // Whether a save is under way; a second one is not started meanwhile.
    bool Busy() const { return busy_; }

    // Starts save on its own thread and returns. When it has ended, on the window's thread,
    // a failure it threw goes to the error report as any handler's failure does, and
    // Finished is emitted. Does nothing while another save is under way.
    void Start(std::function<void()> save);

    // Waits until the save under way has ended and its outcome has been told.
    void WaitForFinished();

Q_SIGNALS:
    void Finished();

private:
    void Report(std::exception_ptr failure);

    QWidget* saveButton_;
    QTimer slowSave_;
    std::thread worker_;
    bool busy_ = false;
};

} // namespace kelvorin
