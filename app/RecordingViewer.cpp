// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingViewer.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include <cstring>

#include "MenuActions.h"
#include "PictureView.h"

namespace {

// Shows the frames of one recording, one at a time. open() keeps the reader and, in frames_, the
// indices of its rows that have pixels. next() and previous() step through that list, and
// showFrame() loads a frame's pixels, passes them to the view and updates the actions and the text
// below. frame_ counts within frames_, not within the reader's rows, so a row is found through
// both.
constexpr double NsPerMs = 1e6;
constexpr int MsDecimals = 3;

// Divides as double to keep the fraction: 1234567 ns gives "1.235".
QString milliseconds(int64_t ns) { return QString::number(double(ns) / NsPerMs, 'f', MsDecimals); }

}  // namespace

RecordingViewer::RecordingViewer(QWidget *parent)
    : QMainWindow(parent), view_(new PictureView(this)), recordingMenu_(new QMenu(menuBar())),
      frameMenu_(new QMenu(menuBar()))
{
    setObjectName(QStringLiteral("RecordingViewer"));
    setCentralWidget(view_);
    recordingMenu_->setObjectName(QStringLiteral("menuRecording"));
    frameMenu_->setObjectName(QStringLiteral("menuFrame"));
    close_ = addNamedAction(this, recordingMenu_, "Mnu_CloseRecording", {QKeySequence::Close});
    next_ = addNamedAction(this, frameMenu_, "Mnu_NextFrame", {QKeySequence(Qt::Key_Right), QKeySequence(Qt::Key_PageDown)});
    previous_ =
        addNamedAction(this, frameMenu_, "Mnu_PreviousFrame", {QKeySequence(Qt::Key_Left), QKeySequence(Qt::Key_PageUp)});
    menuBar()->addMenu(recordingMenu_);
    menuBar()->addMenu(frameMenu_);
    connect(close_, &QAction::triggered, this, &QWidget::close);
    connect(next_, &QAction::triggered, this, &RecordingViewer::next);
    connect(previous_, &QAction::triggered, this, &RecordingViewer::previous);
    // Left of the pixel read-out, which the picture's menus add.
    row_ = new QLabel(statusBar());
    row_->setObjectName(QStringLiteral("Lbl_RecordedRow"));
    statusBar()->addPermanentWidget(row_);
    pictureMenus_.addTo(this, view_, recordingMenu_, close_, frameMenu_);
    view_->fitToWindow();
    // Needs the menus, actions and row_ made above; with frames_ still empty, rowText() leaves the
    // label blank.
    setTexts();
}

bool RecordingViewer::open(const QString &folder, QString *problem)
{
    recording::RecordingReader reader;
    if (!reader.open(QDir::toNativeSeparators(folder).toStdString())) {
        *problem = QString::fromStdString(reader.problem());
        return false;
    }
    std::vector<std::size_t> frames;
    // A negative offset marks a row without pixels. If only rows 0 and 2 of three have them,
    // frames_ is {0, 2} and frame 1 is row 2.
    for (std::size_t i = 0; i < reader.rows().size(); ++i)
        if (reader.rows()[i].pixelsOffset >= 0)
            frames.push_back(i);
    if (frames.empty()) {
        *problem = tr("\"%1\" holds no frames").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // Replaced only after both checks, so a failed open keeps the present recording, and together,
    // because frames_ indexes this reader's rows.
    reader_ = std::move(reader);
    frames_ = std::move(frames);
    setWindowFilePath(folder);
    showFrame(0);
    return true;
}

void RecordingViewer::next()
{
    // Adding to frame_ rather than subtracting from size() keeps an empty list from wrapping
    // around to a huge unsigned number.
    if (frame_ + 1 < frames_.size())
        showFrame(frame_ + 1);
}

void RecordingViewer::previous()
{
    if (frame_ > 0)
        showFrame(frame_ - 1);
}

void RecordingViewer::showFrame(std::size_t frame)
{
    const recording::RecordedRow &row = reader_.rows()[frames_[frame]];
    // A picture of its own each time: the view shares the one it shows.
    QImage picture(int(row.width), int(row.height), QImage::Format_RGB32);
    // Packed without gaps: row y starts at word y * width.
    std::vector<uint32_t> words(row.words());
    // On failure only the text changes; the view, frame_ and the actions stay with the frame shown
    // before.
    if (picture.isNull() || !reader_.pixels(row, words.data())) {
        row_->setText(QString::fromStdString(reader_.problem()));
        return;
    }
    // The card's pixel words are the picture's RGB32 words.
    for (uint32_t y = 0; y < row.height; ++y)
        std::memcpy(picture.scanLine(int(y)), words.data() + std::size_t(y) * row.width, row.width * sizeof(uint32_t));
    // Set before the actions and rowText() below, which read it.
    frame_ = frame;
    view_->setPicture(picture);
    next_->setEnabled(frame_ + 1 < frames_.size());
    previous_->setEnabled(frame_ > 0);
    row_->setText(rowText());
}

QString RecordingViewer::rowText() const
{
    if (frames_.empty())
        return QString();
    const recording::RecordedRow &row = reader_.rows()[frames_[frame_]];
    // Frames are counted from one among those with pixels, so frame_ 0 of 3 reads "Frame 1 of 3".
    QString text = tr("Frame %1 of %2: poll %3, identifier %4, %5 x %6, host %7 ms")
                       .arg(frame_ + 1)
                       .arg(frames_.size())
                       .arg(row.index)
                       .arg(QStringLiteral("0x") + QString::number(row.frameId, 16).toUpper())
                       .arg(row.width)
                       .arg(row.height)
                       .arg(milliseconds(row.hostNs));
    if (row.stamped)
        text += tr(", card %1 ms").arg(row.cardMs);
    // A negative time leaves this part out, while zero is shown as "0.000".
    if (row.transferNs >= 0)
        text += tr(", transfer %1 ms").arg(milliseconds(row.transferNs));
    return text + tr(", %1").arg(QString::fromStdString(row.result));
}

void RecordingViewer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        setTexts();
    QMainWindow::changeEvent(event);
}

void RecordingViewer::setTexts()
{
    // Qt shows its modified mark in place of [*], or nothing while the window is unmodified.
    setWindowTitle(tr("Recording") + QStringLiteral("[*]"));
    recordingMenu_->setTitle(tr("Recording"));
    frameMenu_->setTitle(tr("Frame"));
    close_->setText(tr("Close"));
    next_->setText(tr("Next frame"));
    previous_->setText(tr("Previous frame"));
    row_->setText(rowText());
}
