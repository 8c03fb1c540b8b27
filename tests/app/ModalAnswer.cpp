// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalAnswer.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace {
// Polls Qt for the active modal widget on a timer, so a test can answer a dialog whose own event
// loop blocks the calling code. A window left open by its answer is closed as a test failure.
constexpr int PollIntervalMs = 5;
}

// Polls are counted, not time: 10000 ms gives 2000 polls. The count is tested after the look, so
// even a timeout below 5 ms polls once.
ModalAnswer::ModalAnswer(std::function<void(QWidget *)> answer, int timeoutMs)
    : answer_(std::move(answer)), pollsLeft_(timeoutMs / PollIntervalMs)
{
    timer_.setInterval(PollIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        QWidget *modal = QApplication::activeModalWidget();
        // Each modal window is answered once, even if it lingers for a poll.
        if (modal != nullptr && modal != last_ && modal->isVisible()) {
            last_ = modal;
            ++answered_;
            answer_(modal);
            // An answer that failed must not leave the test hanging.
            if (modal->isVisible() && QApplication::activeModalWidget() == modal) {
                ADD_FAILURE() << "modal " << modal->metaObject()->className() << " left open";
                modal->close();
            }
        }
        if (--pollsLeft_ <= 0)
            timer_.stop();
    });
    timer_.start();
}

ModalAnswer::~ModalAnswer() = default;

std::function<void(QWidget *)> clickMessageBoxButton(QMessageBox::StandardButton button,
                                                     SeenMessageBox &seen)
{
    // seen is held by reference and must outlive the returned function. A failed ASSERT leaves
    // only this lambda.
    return [button, &seen](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.hadDefaultButton = box->defaultButton() != nullptr;
        QAbstractButton *target = box->button(button);
        ASSERT_NE(target, nullptr);
        target->click();
    };
}
