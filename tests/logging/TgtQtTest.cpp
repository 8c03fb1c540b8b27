// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt signal target: its meta-object, its level test, Latin-1 conversion
// and delivery on the receiver's thread.

#include "LogTestSupport.h"
#include "TgtQt.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QThread>

#include <thread>

namespace {

// qtTarget is one object shared by all tests here and stays attached between them, so each test
// sets its level and logMaxLevel anew. Tests connect a local receiver whose end also ends the
// connection.
class TgtQtTest : public LogStateTest {
protected:
    void SetUp() override
    {
        LogStateTest::SetUp();
        qtTarget.level = Debug;
        ASSERT_TRUE(attachMessageTarget(&qtTarget));
        // qtTarget stays attached from an earlier test, and attaching it again
        // changes nothing, logMaxLevel included.
        logMaxLevel = Debug;
    }
    // Delivers calls still queued, so that none is left for the next test.
    void TearDown() override { QCoreApplication::sendPostedEvents(); }
};

struct Received {
    QString msg;
    QThread *thread;
};

TEST(TgtQtMetaObject, HasOneSignalLogMsgAddedAndCastsToItsBases)
{
    const QMetaObject *meta = qtTarget.metaObject();
    EXPECT_STREQ(meta->className(), "TgtQt");
    // Subtracting the offset leaves out the methods inherited from QObject.
    EXPECT_EQ(meta->methodCount() - meta->methodOffset(), 1);
    const int index = meta->indexOfSignal("logMsgAdded(QString)");
    ASSERT_GE(index, 0);
    EXPECT_EQ(meta->method(index).parameterNames(), QList<QByteArray>{"msg"});
    EXPECT_EQ(qtTarget.qt_metacast("TgtQt"), static_cast<void *>(&qtTarget));
    // With two base classes a base part may lie at another address than the whole object, so the
    // expected pointer goes through static_cast first.
    EXPECT_EQ(qtTarget.qt_metacast("MessageTarget"),
              static_cast<void *>(static_cast<MessageTarget *>(&qtTarget)));
    EXPECT_EQ(qtTarget.qt_metacast("QObject"), static_cast<void *>(static_cast<QObject *>(&qtTarget)));
    EXPECT_EQ(qtTarget.parent(), nullptr);
}

TEST_F(TgtQtTest, EmitsLinesUpToItsLevelWithTheirLineFeed)
{
    std::vector<QString> received;
    QObject receiver;
    QObject::connect(&qtTarget, &TgtQt::logMsgAdded, &receiver,
                     [&](const QString &msg) { received.push_back(msg); });
    // BuildAll lets the Paranoid message be built, so it is stopped at sending and not for want of
    // a line.
    logFlags = BuildAll | FlattenLines;
    LogMessage(Debug, "shown").send();
    LogMessage(Paranoid, "not shown").send();
    // Called directly, past the log's own filter, so only the target's level test can hold this
    // line back.
    qtTarget.outputMessage(Paranoid, "above its level\n");
    // On the receiver's own thread the slot runs inside send.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].startsWith("D "));
    EXPECT_TRUE(received[0].endsWith("  shown\n"));
}

TEST_F(TgtQtTest, LineFromWorkerThreadReachesSlotOnGuiThreadWithBytesAsCodePoints)
{
    std::vector<Received> received;
    QObject receiver;
    // The receiver belongs to the thread running the test. A signal emitted on another thread is
    // therefore queued for it, and the lambda runs when that thread handles its posted events.
    QObject::connect(&qtTarget, &TgtQt::logMsgAdded, &receiver, [&](const QString &msg) {
        received.push_back({msg, QThread::currentThread()});
    });
    std::thread worker([] { LogMessage(Info, "bytes \x80\xE9\xFF!").send(); });
    // After the join the call has been posted and no other thread is left to touch the vector.
    worker.join();
    EXPECT_TRUE(received.empty());  // queued, not run on the worker
    QCoreApplication::sendPostedEvents();

    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].thread, QCoreApplication::instance()->thread());
    const QString text = received[0].msg.mid(27);
    // Six characters of "bytes ", three single bytes, the exclamation mark and the line feed make
    // 11. Read as UTF-8, the three bytes would not come out as these code points.
    ASSERT_EQ(text.size(), 11);
    EXPECT_EQ(text.left(6), "bytes ");
    EXPECT_EQ(text[6].unicode(), 0x80);
    EXPECT_EQ(text[7].unicode(), 0xE9);
    EXPECT_EQ(text[8].unicode(), 0xFF);
    EXPECT_EQ(text.right(2), "!\n");
}

}  // namespace

// The application object must exist before the tests run, since queued delivery and the thread
// check both use it, and it must outlive them.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
