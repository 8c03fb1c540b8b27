#pragma once
// Answers the next modal window that opens: polls for it from the event loop
// that the modal window runs, then hands it to the answer. A window that
// never comes fails the test that waited for it (see answered()).

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(QWidget *)> answer, int timeoutMs = 10000);
    ~ModalAnswer();

    ModalAnswer(const ModalAnswer &) = delete;
    ModalAnswer &operator=(const ModalAnswer &) = delete;

    // How many modal windows were answered.
    int answered() const { return answered_; }

private:
    QTimer timer_;
    std::function<void(QWidget *)> answer_;
    QPointer<QWidget> last_;
    int answered_ = 0;
    int pollsLeft_;
};
