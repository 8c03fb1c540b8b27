#include "ModalAnswer.h"

#include <gtest/gtest.h>

namespace {
constexpr int PollIntervalMs = 5;
}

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
