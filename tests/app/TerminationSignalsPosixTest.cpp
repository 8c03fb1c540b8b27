// SPDX-License-Identifier: GPL-3.0-or-later
// A termination request closes the window like its close button.

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <signal.h>

#include <gtest/gtest.h>

#include "ModalAnswer.h"
#include "Pelvar_TestGui.h"
#include "TerminationSignals.h"

namespace {

// The first half answers No to show that SIGINT leads to the question, the second stops polling so
// that SIGTERM closes without one.
TEST(TerminationSignals, CloseTheWindowThroughItsConfirmation)
{
    Pelvar_TestGui window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Declared after the window it refers to, so it is destroyed first. The trailing underscore
    // avoids Qt's signals macro.
    const TerminationSignals signals_(window);

    // While polling runs the question comes, as for any close.
    QTimer *frameTimer = window.findChild<QTimer *>(QStringLiteral("frameTimer"));
    frameTimer->start();
    const ModalAnswer no([](QWidget *modal) { qobject_cast<QMessageBox *>(modal)->button(QMessageBox::No)->click(); });
    ::raise(SIGINT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return no.answered() == 1; }, 5000));
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible());

    // The No handler is still installed, so if a question did come the window would stay visible
    // and the wait would fail.
    frameTimer->stop();
    ::raise(SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
}

TEST(TerminationSignals, EarlierActionsComeBackAfterwards)
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction saved;
    // Keeps the process's own action in saved while SIGINT is ignored.
    ASSERT_EQ(::sigaction(SIGINT, &ignore, &saved), 0);
    {
        Pelvar_TestGui window;
        const TerminationSignals signals_(window);
        struct sigaction during;
        ::sigaction(SIGINT, nullptr, &during);
        EXPECT_NE(during.sa_handler, SIG_IGN);
    }
    // One call puts the saved action back and reports the one it replaces, which must be the
    // SIG_IGN set above.
    struct sigaction after;
    ::sigaction(SIGINT, &saved, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
}

}  // namespace
