// SPDX-License-Identifier: GPL-3.0-or-later
// The picture in the main window on the simulated card: the zoom from the
// keyboard with its scale in the status bar, the pixel read-out against the
// card's own pixels, and "Save picture".

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "ModalAnswer.h"
#include "PictureView.h"
#include "VideoWindow.h"
#include "ZoomSteps.h"
#include "logging/LogMessage.h"

namespace {

// The size of the simulated card's frames. The read-out points, the aspect of 320 / 200 and the
// expected log lines all depend on it.
constexpr QSize CardSize(320, 200);

// Starts every test with the window active and the card's first frame on display, so the next one
// fetched is frame 2.
class PictureWindow : public VideoWindow {
protected:
    void SetUp() override
    {
        VideoWindow::SetUp();
        makeWindow();
        window->show();
        window->activateWindow();
        // Qt matches shortcuts against the active window, so without this wait the keys sent by
        // the tests could go nowhere.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // A fatal failure inside start() or frame() leaves just that function. The wrapper ends
        // SetUp too, so that no test goes on without a picture.
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(frame());
        tick();
        ASSERT_EQ(view()->picture().size(), CardSize);
    }

    // The cast gives null if the window's label is not a PictureView, and the callers use the
    // result unchecked.
    PictureView *view() const { return qobject_cast<PictureView *>(label()); }
    QString scaleText() const { return statusText("Lbl_Scale"); }
    QString readout() const { return statusText("Lbl_PixelReadout"); }
    // Sends the key with Ctrl held. Keys that work without it, such as Space and the arrows, are
    // sent by the tests directly.
    void key(Qt::Key key) const { QTest::keyClick(window.get(), key, Qt::ControlModifier); }

};

TEST_F(PictureWindow, KeysStepTheZoomWithinItsLimitsAndTheStatusBarShowsTheScale)
{
    EXPECT_EQ(scaleText(), QStringLiteral("100 %"));
    struct Step {
        Qt::Key key;
        const char *shown;
    };
    // The steps build on each other. The repeated 1600 % and 12.5 % press once more at a limit,
    // and Ctrl+= zooms in just as Ctrl++ does. The list ends at 25 %, which the check after the
    // next frame relies on.
    const std::vector<Step> steps = {
        {Qt::Key_Plus, "200 %"},   {Qt::Key_Plus, "400 %"},  {Qt::Key_Plus, "800 %"},
        {Qt::Key_Plus, "1600 %"},  {Qt::Key_Plus, "1600 %"}, {Qt::Key_1, "100 %"},
        {Qt::Key_Minus, "50 %"},   {Qt::Key_Minus, "25 %"},  {Qt::Key_Minus, "12.5 %"},
        {Qt::Key_Minus, "12.5 %"}, {Qt::Key_Equal, "25 %"},
    };
    for (const Step &step : steps) {
        key(step.key);
        EXPECT_EQ(scaleText(), QLatin1String(step.shown)) << step.shown;
        EXPECT_FALSE(view()->fitting());
    }
    // The zoom chosen stays for the next frames.
    ASSERT_NO_FATAL_FAILURE(frame());
    tick();
    EXPECT_DOUBLE_EQ(view()->scale(), 0.25);
    // Frame 1 came from SetUp, so this is the second. It shows that the picture was replaced while
    // the scale was kept.
    EXPECT_EQ(shown(), cardPicture(2));
}

TEST_F(PictureWindow, FitFollowsTheWindowsSize)
{
    key(Qt::Key_0);
    ASSERT_TRUE(view()->fitting());
    for (const QSize size : {QSize(900, 600), QSize(1600, 700), QSize(820, 1000)}) {
        window->resize(size);
        QApplication::processEvents();
        // Taken from the label's own size, not the window's, because the status bar and the rest
        // of the window take up part of it.
        const double scale = zoom::fitScale(CardSize, view()->size());
        EXPECT_DOUBLE_EQ(view()->scale(), scale);
        const QRect picture = view()->pictureRect();
        // Whole, touching the label on one side, its aspect kept.
        EXPECT_TRUE(view()->rect().contains(picture));
        // The side with the smaller ratio fills the label and the other may fall short, so one
        // match is enough.
        EXPECT_TRUE(picture.width() == view()->width() || picture.height() == view()->height());
        // The sides are whole pixels, so the ratio can be slightly off 1.6.
        EXPECT_NEAR(double(picture.width()) / picture.height(), 320.0 / 200.0, 0.01);
        // Four significant digits in the user's locale: a scale of 2.53125 reads 253.1 with a
        // point or 253,1 with a comma.
        EXPECT_EQ(scaleText(), QStringLiteral("Fit: %1 %").arg(QLocale().toString(scale * 100, 'g', 4)));
        ASSERT_LT(scale, 10.0);  // no group separator to expect
    }
    // Zooming in from a fit goes to the next step above it.
    const double fitted = view()->scale();
    // A fitted scale is usually not a step itself, so the expected value is worked out from the
    // scale read before the key.
    key(Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(view()->scale(), zoom::stepIn(fitted));
}

// What the read-out says of pixel of a frame of the simulated card, from the
// card's own word.
QString expectedReadout(const QImage &words, QPoint pixel, uint32_t frameId)
{
    // Each pixel is one 32-bit word; the row is looked up first, then the column. The pixel has to
    // lie within the image, as nothing here checks it.
    const uint32_t word = reinterpret_cast<const uint32_t *>(words.constScanLine(pixel.y()))[pixel.x()];
    // Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7. A word of 0x00123456 reads R 18 G
    // 52 B 86, 0x00123456. The word is padded to eight digits, the frame number is not.
    return QStringLiteral("x %1, y %2: R %3 G %4 B %5, 0x%6; frame 0x%7, channel 1")
        .arg(pixel.x())
        .arg(pixel.y())
        .arg(word >> 16 & 0xFF)
        .arg(word >> 8 & 0xFF)
        .arg(word & 0xFF)
        .arg(QString::number(word, 16).toUpper().rightJustified(8, u'0'))
        .arg(QString::number(frameId, 16).toUpper());
}

struct PointCase {
    // Measured from the picture, not the label, so the expected pixels do not depend on how the
    // picture is centred or scrolled.
    QPoint offset;                 // from the picture's top left on the label
    std::optional<QPoint> pixel;   // none: nothing shown
};

TEST_F(PictureWindow, ReadoutShowsThePixelUnderTheMouseAtEveryScale)
{
    // No further frame is fetched in this test, so the words of frame 1 hold for every scale.
    const QImage words = cardWords(1);
    struct ScaleCase {
        Qt::Key key;
        // Set on both bars after the key, since the zoom changes their ranges.
        int scrollTo;  // -1: to the end
        std::vector<PointCase> points;
    };
    // The order matters, as Ctrl++ and Ctrl+- step from the scale before: 100, 200, 400, 800, back
    // to 100, then 50 %. The entry without points is there for that way back. A pixel is the
    // offset divided by the scale, rounded down: at 400 %, 1276 / 4 is 319 and 1275 / 4 is 318.
    const std::vector<ScaleCase> cases = {
        {Qt::Key_1, 0, {{{0, 0}, QPoint(0, 0)}, {{319, 199}, QPoint(319, 199)}, {{17, 150}, QPoint(17, 150)},
                            {{-1, 0}, std::nullopt}, {{320, 5}, std::nullopt}, {{5, 200}, std::nullopt}}},
        {Qt::Key_Plus, 0, {{{0, 0}, QPoint(0, 0)}, {{1, 1}, QPoint(0, 0)}, {{2, 3}, QPoint(1, 1)},
                               {{639, 399}, QPoint(319, 199)}, {{640, 0}, std::nullopt}, {{0, -1}, std::nullopt}}},
        // 400 %: larger than the window, scrolled to its far corner.
        {Qt::Key_Plus, -1, {{{1279, 799}, QPoint(319, 199)}, {{1276, 796}, QPoint(319, 199)},
                              {{1275, 795}, QPoint(318, 198)}}},
        // 800 %, scrolled by one pixel of the picture.
        {Qt::Key_Plus, 8, {{{9, 9}, QPoint(1, 1)}, {{15, 15}, QPoint(1, 1)}, {{16, 8}, QPoint(2, 1)}}},
        {Qt::Key_1, 0, {}},
        // 50 %: a screen pixel shows the top left of two by two.
        {Qt::Key_Minus, 0, {{{0, 0}, QPoint(0, 0)}, {{159, 99}, QPoint(318, 198)}, {{160, 0}, std::nullopt}}},
    };
    const QPoint away(window->width() / 2, window->height() - 2);  // on the status bar
    for (const ScaleCase &c : cases) {
        key(c.key);
        for (QScrollBar *bar : view()->findChildren<QScrollBar *>())
            bar->setValue(c.scrollTo < 0 ? bar->maximum() : c.scrollTo);
        for (const PointCase &point : c.points) {
            const QPoint at = view()->pictureRect().topLeft() + point.offset;
            // Points outside the picture still have to be on the label; otherwise an empty
            // read-out would say nothing about the picture's edge.
            ASSERT_TRUE(view()->rect().contains(at)) << at.x() << "," << at.y();
            // A null point would be the label's centre.
            ASSERT_FALSE(at.isNull());
            QTest::mouseMove(view(), at);
            const QString expected = point.pixel ? expectedReadout(words, *point.pixel, 1) : QString();
            EXPECT_EQ(readout(), expected) << view()->scale() << " at " << point.offset.x() << ","
                                           << point.offset.y();
        }
    }
    // Nothing once the mouse has left the picture's label.
    QTest::mouseMove(view(), view()->pictureRect().topLeft());
    // Without a read-out to begin with, the empty one below would prove nothing.
    ASSERT_FALSE(readout().isEmpty());
    QTest::mouseMove(window.get(), away);
    EXPECT_EQ(readout(), QString());
}

TEST_F(PictureWindow, TheArrowKeysScrollThePictureInTheWindow)
{
    // The picture has the window's focus.
    EXPECT_EQ(QApplication::focusWidget(), view());
    // From 100 % through 200 and 400 to 800 %, where the picture is 2560 wide and has to scroll.
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Plus);
    ASSERT_EQ(scaleText(), QStringLiteral("800 %"));
    QScrollBar *across = nullptr;
    for (QScrollBar *bar : view()->findChildren<QScrollBar *>())
        if (bar->orientation() == Qt::Horizontal)
            across = bar;
    ASSERT_NE(across, nullptr);
    const int before = across->value();
    // Sent to whichever widget has the focus, as a real key press would be, and without Ctrl.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    // Two presses of 20 screen pixels each.
    EXPECT_EQ(across->value(), before + 40);
}

TEST_F(PictureWindow, FreezeHoldsTheShownPixelsWhileFramesGoOnBeingFetched)
{
    QTest::keyClick(window.get(), Qt::Key_Space);
    ASSERT_TRUE(action("Mnu_Freeze")->isChecked());
    EXPECT_EQ(statusText("Lbl_Frozen"), QStringLiteral("Picture held"));
    EXPECT_TRUE(window->statusBar()->findChild<QLabel *>(QStringLiteral("Lbl_Frozen"))->isVisible());
    // Drops what has been logged so far, so that the comparison below sees just the two fetches
    // made while frozen.
    lines();
    for (uint32_t id = 2; id <= 3; ++id) {
        ASSERT_NO_FATAL_FAILURE(frame());
        tick();
    }
    // Fetched, and not shown.
    EXPECT_EQ(lines(), (std::vector<CapturedLine>{{Debug, "Loading frame #0, 320x200."},
                                                  {Debug, "Loading frame #0, 320x200."}}));
    EXPECT_EQ(shown(), cardPicture(1));
    // The read-out and the zoom work on the held frame.
    QTest::mouseMove(view(), view()->pictureRect().topLeft() + QPoint(90, 50));
    // At 100 % the offset is the pixel itself. Frame 3 has been fetched by now, but both the
    // colours and the frame number must be those of the frame on display.
    EXPECT_EQ(readout(), expectedReadout(cardWords(1), {90, 50}, 1));
    key(Qt::Key_Plus);
    EXPECT_EQ(scaleText(), QStringLiteral("200 %"));
    // Zooming draws the picture again, and it must do so from the held frame and not from the
    // latest one.
    EXPECT_EQ(shown(), cardPicture(1));

    // Let go: the latest frame at once, and the next ones again.
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_FALSE(action("Mnu_Freeze")->isChecked());
    EXPECT_FALSE(window->statusBar()->findChild<QLabel *>(QStringLiteral("Lbl_Frozen"))->isVisible());
    // No frame() or tick() comes before this: releasing the hold has to bring up frame 3 by
    // itself. Frame 2 is passed over.
    EXPECT_EQ(shown(), cardPicture(3));
    ASSERT_NO_FATAL_FAILURE(frame());
    tick();
    EXPECT_EQ(shown(), cardPicture(4));
}

TEST_F(PictureWindow, ReadoutFollowsNewFramesWhileTheMouseRests)
{
    QTest::mouseMove(view(), view()->pictureRect().topLeft() + QPoint(100, 60));
    EXPECT_EQ(readout(), expectedReadout(cardWords(1), {100, 60}, 1));
    ASSERT_NO_FATAL_FAILURE(frame());
    tick();
    // The mouse has not moved since, so the new frame itself has to refresh the read-out, number
    // included.
    EXPECT_EQ(readout(), expectedReadout(cardWords(2), {100, 60}, 2));
}

TEST_F(PictureWindow, CtrlShiftSSavesThePictureOnDisplayAsPng)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    // One spy for each action, in the order of the actions, so that the index below pairs them.
    // They are held by pointer because a QSignalSpy cannot be copied or moved.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    const QList<QAction *> actions = window->findChildren<QAction *>();
    for (QAction *action : actions)
        spies.push_back(std::make_unique<QSignalSpy>(action, &QAction::triggered));
    // In place before the key is sent, because the dialog runs while the key is still being
    // handled and would otherwise wait for a user.
    const ModalAnswer answer([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        // Chosen without a suffix; the file is looked for as frame.png below, so saving has to add
        // it.
        dialog->selectFile(directory.filePath(QStringLiteral("frame")));
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept();
    });
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(answer.answered(), 1);
    // Catches a shortcut shared with another action: Ctrl+Shift+S has to trigger this one, once,
    // and no other.
    for (qsizetype i = 0; i < actions.size(); ++i)
        EXPECT_EQ(spies[size_t(i)]->count(), actions[i]->objectName() == "Mnu_SavePicture" ? 1 : 0)
            << actions[i]->objectName().toStdString();
    const QImage saved(directory.filePath(QStringLiteral("frame.png")));
    ASSERT_FALSE(saved.isNull());
    // Both are brought to one format, since a PNG may load in a different one from the picture
    // shown and the images would then compare unequal.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), shown().convertToFormat(QImage::Format_RGB32));
}

// A symbolic link is POSIX's to plant.
#ifndef _WIN32
TEST_F(PictureWindow, APictureThatCannotBeWrittenIsSaidSo)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString link = directory.filePath(QStringLiteral("frame.png"));
    // The link points to a file that does not exist. Writing through it would create
    // elsewhere.png, which the last check looks for.
    ASSERT_TRUE(QFile::link(directory.filePath(QStringLiteral("elsewhere.png")), link));
    SeenMessageBox seen;
    const auto clickOk = clickMessageBoxButton(QMessageBox::Ok, seen);
    // Called for two dialogs in turn: first the file dialog, which gets the link's name, then the
    // message box, whose text is kept in seen as it is closed.
    const ModalAnswer answer([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            dialog->selectFile(link);
            static_cast<QDialog *>(dialog)->accept();
        } else {
            clickOk(modal);
        }
    });
    action("Mnu_SavePicture")->trigger();
    EXPECT_EQ(answer.answered(), 2);
    EXPECT_EQ(seen.title, QStringLiteral("Save picture"));
    EXPECT_TRUE(seen.text.startsWith(QStringLiteral("The picture cannot be written to ") + link))
        << seen.text.toStdString();
    EXPECT_TRUE(seen.text.contains(QStringLiteral("symbolic link"))) << seen.text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(directory.filePath(QStringLiteral("elsewhere.png"))));
}
#endif

}  // namespace
