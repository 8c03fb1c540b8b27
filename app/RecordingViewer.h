// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window of its own for a recording that quorvel-check --record wrote:
// its frames one at a time, stepped with keys (next: Right or Page Down,
// previous: Left or Page Up), on the same picture view, zoom, read-out and
// "Save picture..." as live video, with the frame's recorded row shown in
// the status bar beside the pixel read-out.

#include <QMainWindow>
#include <QString>

#include <cstddef>
#include <vector>

#include "PictureMenus.h"
#include "kits/recording/RecordingReader.h"

class PictureView;
class QAction;
class QEvent;
class QLabel;
class QMenu;

class RecordingViewer : public QMainWindow {
    Q_OBJECT

public:
    explicit RecordingViewer(QWidget *parent = nullptr);

    // Shows the recording's first frame; false, with *problem set and
    // nothing changed, when the folder holds no recording with frames.
    bool open(const QString &folder, QString *problem);

    // The frame shown, 0 .. frames() - 1.
    std::size_t frame() const { return frame_; }
    std::size_t frames() const { return frames_.size(); }
    PictureView *view() const { return view_; }

    void next();
    void previous();

protected:
    void changeEvent(QEvent *event) override;

private:
    void showFrame(std::size_t frame);
    void setTexts();
    QString rowText() const;

    recording::RecordingReader reader_;
    // The rows with pixels, in order.
    std::vector<std::size_t> frames_;
    std::size_t frame_ = 0;
    PictureView *view_;
    QMenu *recordingMenu_;
    QMenu *frameMenu_;
    QAction *close_;
    QAction *next_;
    QAction *previous_;
    QLabel *row_;
    PictureMenus pictureMenus_;
};
