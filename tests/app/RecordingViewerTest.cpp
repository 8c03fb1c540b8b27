// SPDX-License-Identifier: GPL-3.0-or-later
// A recording opened in the window: its frames stepped with the keys on the
// picture view of live video, each with its recorded row beside the pixel
// read-out; a folder that is no recording refused with the reason.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

#include "ModalAnswer.h"
#include "Pelvar_TestGui.h"
#include "PictureView.h"
#include "RecordingViewer.h"
#include "hudaq_sim_control.h"
#include "kits/recording/RecordingWriter.h"

namespace {

struct Poll {
    uint32_t frameId;
    uint32_t width, height;
    bool pixels;
};
// Two frames of different sizes and a poll between them that fetched none.
const Poll Polls[] = {{0x21, 64, 48, true}, {0x21, 64, 48, false}, {0x23, 32, 24, true}};

// The simulated card's frame of that identifier and size.
std::vector<uint32_t> cardFrame(const Poll &p)
{
    HudaqSimFrameInfo info{p.frameId, p.frameId, 1, p.width, p.height, HUDAQ_SIM_PATTERN_BARS, 0, 0};
    std::vector<uint32_t> words(std::size_t(p.width) * p.height);
    EXPECT_EQ(hudaqSimRenderFrame(&info, words.data(), words.size() * 4), 0);
    return words;
}

class RecordingView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        recording::RecordingWriter writer;
        ASSERT_TRUE(writer.create(folder().toStdString(), {{"hudaq_sim", "width=64,height=48"}}));
        for (std::size_t k = 0; k < std::size(Polls); ++k) {
            recording::RecordedRow row;
            row.index = k;
            row.frameId = Polls[k].frameId;
            row.hostNs = int64_t(33400000 * (k + 1));
            row.stamped = Polls[k].pixels;
            row.cardMs = uint32_t(33 * (k + 1));
            row.transferNs = Polls[k].pixels ? 1250000 : -1;
            row.result = Polls[k].pixels ? "verified" : "repeat";
            row.width = Polls[k].width;
            row.height = Polls[k].height;
            const auto words = cardFrame(Polls[k]);
            ASSERT_TRUE(writer.add(row, Polls[k].pixels ? words.data() : nullptr));
        }
        ASSERT_TRUE(writer.finish({}));
    }

    QString folder() const { return scratch.filePath(QStringLiteral("recording")); }

    static QString label(const QMainWindow &window, const char *name)
    {
        const QLabel *shown = window.statusBar()->findChild<QLabel *>(QLatin1String(name));
        EXPECT_NE(shown, nullptr) << name;
        return shown ? shown->text() : QString();
    }

    // The frame shown, against the recorded words.
    static void expectShown(const RecordingViewer &viewer, const Poll &p)
    {
        const QImage &picture = viewer.view()->picture();
        ASSERT_EQ(picture.size(), QSize(int(p.width), int(p.height)));
        const auto words = cardFrame(p);
        for (uint32_t y = 0; y < p.height; ++y)
            ASSERT_EQ(std::memcmp(picture.constScanLine(int(y)), words.data() + y * p.width, p.width * 4), 0)
                << "line " << y;
    }

    QTemporaryDir scratch;
};

TEST_F(RecordingView, KeysStepThroughTheFramesEachWithItsRowBesideTheReadout)
{
    RecordingViewer viewer;
    QString problem;
    ASSERT_TRUE(viewer.open(folder(), &problem)) << problem.toStdString();
    viewer.show();
    viewer.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
    EXPECT_EQ(viewer.frames(), 2u);
    ASSERT_NO_FATAL_FAILURE(expectShown(viewer, Polls[0]));
    EXPECT_EQ(label(viewer, "Lbl_RecordedRow"),
              "Frame 1 of 2: poll 0, identifier 0x21, 64 x 48, host 33.400 ms, card 33 ms, transfer 1.250 ms, verified");

    // Each key once, at the ends too: a frame goes no further than the last.
    struct Step {
        Qt::Key key;
        std::size_t frame;
    };
    for (const Step step : {Step{Qt::Key_Right, 1}, Step{Qt::Key_Right, 1}, Step{Qt::Key_Left, 0},
                            Step{Qt::Key_Left, 0}, Step{Qt::Key_PageDown, 1}, Step{Qt::Key_PageUp, 0},
                            Step{Qt::Key_Right, 1}}) {
        QTest::keyClick(&viewer, step.key);
        EXPECT_EQ(viewer.frame(), step.frame) << "after key " << step.key;
    }
    // At the ends the keys' entries are off, and the steps go nowhere.
    EXPECT_FALSE(viewer.findChild<QAction *>(QStringLiteral("Mnu_NextFrame"))->isEnabled());
    viewer.next();
    EXPECT_EQ(viewer.frame(), 1u);
    ASSERT_NO_FATAL_FAILURE(expectShown(viewer, Polls[2]));
    EXPECT_EQ(label(viewer, "Lbl_RecordedRow"),
              "Frame 2 of 2: poll 2, identifier 0x23, 32 x 24, host 100.200 ms, card 99 ms, transfer 1.250 ms, verified");

    // The picture's menus and read-outs of live video, the row's label first.
    QStringList titles;
    for (const QAction *menu : viewer.menuBar()->actions())
        titles << menu->text();
    EXPECT_EQ(titles, (QStringList{"Recording", "View", "Frame"}));
    const QList<QLabel *> labels = viewer.statusBar()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    QStringList names;
    for (const QLabel *shown : labels)
        names << shown->objectName();
    EXPECT_EQ(names, (QStringList{"Lbl_RecordedRow", "Lbl_Frozen", "Lbl_PixelReadout", "Lbl_Scale"}));
    viewer.view()->setScale(2.0);
    EXPECT_EQ(label(viewer, "Lbl_Scale"), "200 %");
}

// The recording's folder chosen through "Open recording..."; a message box
// that follows goes to box. The number of modal windows answered.
int openThroughTheMenu(QAction *entry, const QString &folder, const std::function<void(QWidget *)> &box = {})
{
    const ModalAnswer answer([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            ASSERT_TRUE(box) << "an unexpected modal window";
            box(modal);
            return;
        }
        // Inside the folder, with nothing selected: the folder is the choice.
        dialog->setDirectory(folder);
        static_cast<QDialog *>(dialog)->accept();
    });
    entry->trigger();
    return answer.answered();
}

RecordingViewer *shownViewer()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *viewer = qobject_cast<RecordingViewer *>(widget); viewer && viewer->isVisible())
            return viewer;
    return nullptr;
}

TEST_F(RecordingView, TheWindowOpensARecordingAndSaysWhyAFolderIsNone)
{
    Pelvar_TestGui window;
    auto *entry = window.findChild<QAction *>(QStringLiteral("Mnu_OpenRecording"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(openThroughTheMenu(entry, folder()), 1);
    RecordingViewer *viewer = shownViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->frames(), 2u);
    viewer->close();

    std::ofstream(scratch.filePath(QStringLiteral("recording/manifest.txt")).toStdString()) << "quorvel-recording 7\n";
    SeenMessageBox seen;
    EXPECT_EQ(openThroughTheMenu(entry, folder(), clickMessageBoxButton(QMessageBox::Ok, seen)), 2);
    EXPECT_EQ(seen.title, "Open recording");
    EXPECT_EQ(seen.text.toStdString(), "The recording cannot be opened: \"" +
                                           QDir::toNativeSeparators(folder()).toStdString() +
                             "\" is a recording of layout version 7; this program reads version 1 only.");
    EXPECT_EQ(shownViewer(), nullptr);
}

}  // namespace
