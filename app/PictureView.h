// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's picture label, Lbl_Image: draws the frame on display straight
// into the window's backing store, only where it was exposed, at the zoom
// chosen (fit to the label or a fixed scale with scroll bars), and tells
// which pixel of the picture the mouse points at. A picture larger than the
// label scrolls with the arrow keys, Page Up and Down, Home and End, the
// wheel, and by dragging it with the left button; Ctrl with the wheel zooms
// in and out at the mouse. Shift with the left button drags out a region of
// the picture and Ctrl with it a line, shown as outlines over the picture.
//
// It shares the pixels of the picture it shows, as a pixmap made from it
// would on the raster platforms: the next frame must be written into another
// picture (ImagePictures alternates two), or Qt copies this one first.
//
// Where the platform has a screen surface (X11 with shared memory), the
// label paints its own window past Qt's backing store, and a picture made
// in its pictureMemory() is shown at 100 % straight from its own pixels.

#include <QImage>
#include <QLine>
#include <QLabel>

#include <cstdint>
#include <memory>
#include <optional>

#include "ScreenSurface.h"

class QPainter;
class QScrollBar;

class PictureView : public QLabel {
    Q_OBJECT

public:
    explicit PictureView(QWidget *parent = nullptr);

    // Shows picture from the next paint on; only the picture's part of the
    // label is repainted. Like setPixmap, it replaces the label's text.
    void setPicture(const QImage &picture);
    const QImage &picture() const { return picture_; }
    // How many of the pictures given were painted before the next came.
    uint64_t picturesShown() const { return shown_; }

    // Fit: the whole picture in the label, its aspect kept. Otherwise a
    // fixed scale, with scroll bars where the picture is larger.
    void fitToWindow();
    void setScale(double scale);
    bool fitting() const { return fitting_; }
    // The scale the picture is drawn at now.
    double scale() const;

    // Where the picture lies on the label: centred where it is smaller than
    // the label, scrolled where it is larger.
    QRect pictureRect() const;
    // The picture's pixel under point (the label's coordinates); none
    // outside the picture or over a scroll bar.
    std::optional<QPoint> pixelAt(QPointF point) const;
    // Draws the label's exposed part, and nothing else: the picture where
    // it lies there, the background around it. The paint event's work.
    void draw(QPainter &painter, const QRect &exposed) const;

    // The region and the line marked on the picture, in its pixels (both
    // ends of a line included); none until one is dragged out or set.
    std::optional<QRect> region() const { return region_; }
    std::optional<QLine> line() const { return line_; }
    void setRegion(std::optional<QRect> region);
    void setLine(std::optional<QLine> line);

    // Takes whatever room its layout gives, so that the picture can be
    // fitted or scrolled there; never grows the window to the picture.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where the pictures it is to show are best made.
    PictureMemory &pictureMemory();
    // Whether it paints its window itself, through a screen surface.
    bool paintsOnScreen() const { return onScreen_; }
    // None while it paints on screen.
    QPaintEngine *paintEngine() const override;

signals:
    void scaleChanged();
    // The pixel the mouse points at, again for each new picture while the
    // mouse rests; pointerLeft when it is over no pixel any more.
    void pointedAt(QPoint pixel);
    void pointerLeft();
    // The region or the line was changed.
    void marksChanged();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The label's part the picture is seen in, without the scroll bars
    // that the picture's size on screen needs there.
    struct Viewport {
        QRect rect;
        bool across = false;
        bool down = false;
    };
    Viewport viewport() const;
    // The picture's size on screen, in whole pixels.
    QSize shownSize() const;
    // Shows or hides the scroll bars and sets their ranges, keeping the
    // picture's point at the centre of the label where it was.
    void placeScrollBars(QPointF centre);
    QPointF centreOfView() const;
    void changeZoom(bool fit, double scale);
    // A fixed scale, with the picture's point under position (the label's
    // coordinates) kept there where the picture scrolls.
    void zoomAt(double scale, QPointF position);
    void point(QPointF position);
    // The label's part the marks are drawn on.
    QRegion markedArea() const;
    // The picture's pixel nearest to position, on the picture.
    QPoint nearestPixel(QPointF position) const;
    void paintOnScreen(const QRegion &exposed);
    // Paints on screen, or through Qt where the window's screen does not
    // take the surface's pictures.
    void setPaintingOnScreen(bool onScreen);

    // Declared before the picture, which may lie in its memory: it outlives it.
    std::unique_ptr<ScreenSurface> screen_;
    bool onScreen_ = false;
    QImage picture_;
    bool fitting_ = false;
    double fixedScale_ = 1.0;
    QScrollBar *horizontal_;
    QScrollBar *vertical_;
    std::optional<QPointF> pointer_;
    // Where a drag began, and the scroll bars' values then.
    std::optional<QPoint> dragFrom_;
    enum class Marking : uint8_t { None, Region, Line };
    Marking marking_ = Marking::None;
    QPoint markFrom_;
    std::optional<QRect> region_;
    std::optional<QLine> line_;
    QPoint dragValues_;
    bool unpainted_ = false;  // the picture given last has not been painted yet
    uint64_t shown_ = 0;
};
