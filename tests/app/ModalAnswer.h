// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Answers the next modal window that opens: polls for it from the event loop
// that the modal window runs, then hands it to the answer. A window that
// never comes fails the test that waited for it (see answered()).

#include <QApplication>
#include <QMessageBox>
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

// What a message box showed when an answer clicked one of its buttons.
struct SeenMessageBox {
    QString title;
    QString text;
    bool hadDefaultButton = false;
};

// An answer for ModalAnswer: records what the message box showed in seen, then
// clicks button. A modal window that is not a message box fails the test.
std::function<void(QWidget *)> clickMessageBoxButton(QMessageBox::StandardButton button,
                                                     SeenMessageBox &seen);
