// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ZoomSteps.h"

namespace {

// Larger than any screen: the layout gives the label all the room it has.
constexpr int RoomWanted = 1 << 15;
// Screen pixels an arrow of a scroll bar moves the picture.
constexpr int ScrollStep = 20;
// The outlines of the region and the line.
constexpr QRgb MarkColour = 0xFFFFD000;

// The pixels from corner a to corner b, both included, in whichever order
// (QRect::normalized would leave a corner out).
QRect spanning(QPoint a, QPoint b)
{
    return {QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())), QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))};
}

// A pixel's rectangle on the label, for a picture drawn at target.
QRectF onLabel(const QRect &pixels, const QRect &target, QSize picture)
{
    const double scaleX = double(target.width()) / picture.width();
    const double scaleY = double(target.height()) / picture.height();
    return {target.x() + pixels.x() * scaleX, target.y() + pixels.y() * scaleY, pixels.width() * scaleX,
            pixels.height() * scaleY};
}

}  // namespace

PictureView::PictureView(QWidget *parent)
    : QLabel(parent), screen_(screenSurfaceFor(*this)), horizontal_(new QScrollBar(Qt::Horizontal, this)),
      vertical_(new QScrollBar(Qt::Vertical, this))
{
    // Every pixel of the label is painted here, picture or background: Qt
    // need not fill the window's background under it at every frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (screen_) {
        // A window of the label's own, which Qt neither paints into its
        // backing store nor copies from there; the scroll bars on it still
        // are. Its ancestors stay without windows of their own.
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setAttribute(Qt::WA_NativeWindow);
        setPaintingOnScreen(true);
    }
    setMouseTracking(true);
    // The keys scroll the picture: the label takes the focus, as the
    // window's only widget that does.
    setFocusPolicy(Qt::StrongFocus);
    for (QScrollBar *bar : {horizontal_, vertical_}) {
        bar->hide();
        bar->setSingleStep(ScrollStep);
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            update(viewport().rect);
            if (pointer_)
                point(*pointer_);
        });
    }
}

void PictureView::setPicture(const QImage &picture)
{
    const bool sameSize = picture.size() == picture_.size();
    picture_ = picture;
    unpainted_ = true;
    if (!text().isEmpty())
        setText(QString());
    if (sameSize) {
        update(pictureRect() & viewport().rect);
    } else {
        placeScrollBars(QPointF(picture_.width() / 2.0, picture_.height() / 2.0));
        update();
        if (fitting_)
            emit scaleChanged();
    }
    if (pointer_)
        point(*pointer_);
}

void PictureView::fitToWindow()
{
    // Passes the fixed scale on unchanged; it is not used while fitting is on.
    changeZoom(true, fixedScale_);
}

void PictureView::setScale(double scale)
{
    changeZoom(false, std::clamp(scale, zoom::SmallestStep, zoom::LargestStep));
}

double PictureView::scale() const
{
    // The whole label counts for fitting, since viewport() reserves no room for scroll bars in
    // that mode.
    return fitting_ ? zoom::fitScale(picture_.size(), size()) : fixedScale_;
}

std::optional<QPoint> PictureView::pixelAt(QPointF point) const
{
    const QRect target = pictureRect();
    // The screen pixel under the point; a QRectF would take in its right
    // and bottom edges, the first pixels of the scroll bars.
    const QPoint screenPixel(int(std::floor(point.x())), int(std::floor(point.y())));
    if (target.isEmpty() || !viewport().rect.contains(screenPixel))
        return std::nullopt;
    // Undoes the drawing's mapping. With 640 pixels shown on 320 from x = 40, a point at 100.7
    // gives 60.7 * 640 / 320 = 121.4, so pixel 121. Rounding down rather than towards zero matters
    // left of the picture: -0.3 becomes -1 and is rejected below, not taken for column 0.
    const int x = int(std::floor((point.x() - target.x()) * picture_.width() / target.width()));
    const int y = int(std::floor((point.y() - target.y()) * picture_.height() / target.height()));
    if (x < 0 || y < 0 || x >= picture_.width() || y >= picture_.height())
        return std::nullopt;
    return QPoint(x, y);
}

QSize PictureView::sizeHint() const
{
    return {RoomWanted, RoomWanted};
}

QSize PictureView::minimumSizeHint() const
{
    return {1, 1};
}

PictureMemory &PictureView::pictureMemory()
{
    return screen_ ? *screen_ : heapPictureMemory();
}

QPaintEngine *PictureView::paintEngine() const
{
    return onScreen_ ? nullptr : QLabel::paintEngine();
}

bool PictureView::event(QEvent *event)
{
    // The label's window is made, or made again on another screen.
    if (event->type() == QEvent::WinIdChange && screen_)
        setPaintingOnScreen(screen_->showsOnScreen());
    return QLabel::event(event);
}

void PictureView::setPaintingOnScreen(bool onScreen)
{
    if (onScreen == onScreen_)
        return;
    onScreen_ = onScreen;
    setAttribute(Qt::WA_PaintOnScreen, onScreen);
    setAttribute(Qt::WA_NoSystemBackground, onScreen);
    update();
}

void PictureView::paintEvent(QPaintEvent *event)
{
    if (unpainted_ && event->region().intersects(pictureRect() & viewport().rect)) {
        unpainted_ = false;
        ++shown_;
    }
    // Rendered into another device (a grab), the label paints as any other.
    if (onScreen_ && !redirected(nullptr) && !sharedPainter()) {
        // Qt puts the scroll bars onto the label's window itself, from its
        // backing store.
        QRegion exposed = event->region();
        for (const QScrollBar *bar : {horizontal_, vertical_})
            if (bar->isVisible())
                exposed -= bar->geometry();
        paintOnScreen(exposed);
        return;
    }
    QPainter painter(this);
    draw(painter, event->rect());
}

void PictureView::paintOnScreen(const QRegion &exposed)
{
    // The picture's part is put from the picture itself, scaled by the
    // server where it is not at 100 %; the background around it, and a
    // picture the server cannot scale, are drawn as on any other platform.
    const QRect target = pictureRect();
    const QRect shown = picture_.format() == QImage::Format_RGB32 ? viewport().rect & target : QRect();
    std::vector<QRect> parts;
    std::vector<QRect> drawn;
    // The marks are drawn over the picture, so their part is drawn here.
    const QRegion marked = markedArea();
    std::vector<QRect> whole;  // the picture's exposed part, marks and all
    std::vector<QRect> marks;
    for (const QRect &rect : exposed) {
        const QRect picturePart = rect & shown;
        if (!picturePart.isEmpty())
            whole.push_back(picturePart);
        for (const QRect &put : QRegion(picturePart) - marked)
            parts.push_back(put);
        for (const QRect &mark : QRegion(picturePart) & marked)
            marks.push_back(mark);
        for (const QRect &rest : QRegion(rect) - QRegion(picturePart))
            drawn.push_back(rest);
    }
    if (target.size() == picture_.size()) {
        for (const QRect &part : parts)
            screen_->put(picture_, part.translated(-target.topLeft()), part.topLeft());
        drawn.insert(drawn.end(), marks.begin(), marks.end());
    } else if (parts.empty() || screen_->putScaled(picture_, target, parts, !zoom::sharp(scale()))) {
        drawn.insert(drawn.end(), marks.begin(), marks.end());
    } else {
        // Drawn in the exposed rectangles as they came: a smoothed picture
        // cut into smaller ones would be smoothed at each cut.
        drawn.insert(drawn.end(), whole.begin(), whole.end());
    }
    if (!drawn.empty())
        screen_->paint(drawn, [this](QPainter &painter, const QRect &rect) { draw(painter, rect); });
}

void PictureView::draw(QPainter &painter, const QRect &exposed) const
{
    const QRect target = pictureRect();
    const QRect drawn = exposed & viewport().rect & target;
    if (!drawn.isEmpty()) {
        // A clip of one rectangle: the paint event's own excludes the scroll
        // bars, and Qt copies the picture line by line only into a
        // rectangle, otherwise it blends it span by span on several threads.
        painter.save();
        painter.setClipRect(drawn);
        if (target.size() == picture_.size()) {
            painter.drawImage(drawn.topLeft(), picture_, drawn.translated(-target.topLeft()));
        } else {
            // The whole pixels under the exposed part.
            const double scaleX = double(target.width()) / picture_.width();
            const double scaleY = double(target.height()) / picture_.height();
            const QRect source = QRectF((drawn.x() - target.x()) / scaleX, (drawn.y() - target.y()) / scaleY,
                                        drawn.width() / scaleX, drawn.height() / scaleY)
                                     .toAlignedRect() &
                                 picture_.rect();
            const QRectF covering(target.x() + source.x() * scaleX, target.y() + source.y() * scaleY,
                                  source.width() * scaleX, source.height() * scaleY);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, !zoom::sharp(scale()));
            painter.drawImage(covering, picture_, QRectF(source));
        }
        if (region_ || line_) {
            // In a colour few pictures have much of, one screen pixel wide.
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(QPen(QColor(MarkColour), 0));
            painter.setBrush(Qt::NoBrush);
            if (region_)
                painter.drawRect(onLabel(*region_, target, picture_.size()).adjusted(0, 0, -1, -1));
            if (line_) {
                const QRectF from = onLabel(QRect(line_->p1(), QSize(1, 1)), target, picture_.size());
                const QRectF to = onLabel(QRect(line_->p2(), QSize(1, 1)), target, picture_.size());
                painter.drawLine(from.center(), to.center());
            }
        }
        painter.restore();
    }
    // Around the picture, and the corner between two scroll bars.
    const QBrush background = palette().window();
    for (const QRect &part : QRegion(exposed) - QRegion(drawn))
        painter.fillRect(part, background);
}

void PictureView::resizeEvent(QResizeEvent *event)
{
    // The label already has its new size while the bars hold their old values, so placing by this
    // centre keeps the scroll offsets as far as the new ranges allow.
    const QPointF centre = centreOfView();
    QLabel::resizeEvent(event);
    placeScrollBars(centre);
    if (fitting_)
        emit scaleChanged();
}

void PictureView::mouseMoveEvent(QMouseEvent *event)
{
    if (marking_ == Marking::Region)
        setRegion(spanning(markFrom_, nearestPixel(event->position())));
    else if (marking_ == Marking::Line)
        setLine(QLine(markFrom_, nearestPixel(event->position())));
    if (dragFrom_) {
        const QPoint moved = event->position().toPoint() - *dragFrom_;
        horizontal_->setValue(dragValues_.x() - moved.x());
        vertical_->setValue(dragValues_.y() - moved.y());
    }
    pointer_ = event->position();
    point(*pointer_);
    QLabel::mouseMoveEvent(event);
}

void PictureView::leaveEvent(QEvent *event)
{
    pointer_.reset();
    emit pointerLeft();
    QLabel::leaveEvent(event);
}

void PictureView::mousePressEvent(QMouseEvent *event)
{
    const Marking marking = event->button() != Qt::LeftButton          ? Marking::None
                            : event->modifiers() == Qt::ShiftModifier   ? Marking::Region
                            : event->modifiers() == Qt::ControlModifier ? Marking::Line
                                                                        : Marking::None;
    if (marking != Marking::None && pixelAt(event->position())) {
        marking_ = marking;
        markFrom_ = *pixelAt(event->position());
        if (marking == Marking::Region)
            setRegion(QRect(markFrom_, QSize(1, 1)));
        else
            setLine(QLine(markFrom_, markFrom_));
        return;
    }
    // A picture that scrolls is dragged by the left button.
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier &&
        (!horizontal_->isHidden() || !vertical_->isHidden())) {
        dragFrom_ = event->position().toPoint();
        dragValues_ = QPoint(horizontal_->value(), vertical_->value());
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    QLabel::mousePressEvent(event);
}

void PictureView::mouseReleaseEvent(QMouseEvent *event)
{
    if (marking_ != Marking::None && event->button() == Qt::LeftButton) {
        marking_ = Marking::None;
        return;
    }
    if (dragFrom_ && event->button() == Qt::LeftButton) {
        dragFrom_.reset();
        unsetCursor();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void PictureView::keyPressEvent(QKeyEvent *event)
{
    struct Move {
        Qt::Key key;
        QScrollBar *bar;
        QAbstractSlider::SliderAction action;
    };
    const Move moves[] = {
        {Qt::Key_Left, horizontal_, QAbstractSlider::SliderSingleStepSub},
        {Qt::Key_Right, horizontal_, QAbstractSlider::SliderSingleStepAdd},
        {Qt::Key_Up, vertical_, QAbstractSlider::SliderSingleStepSub},
        {Qt::Key_Down, vertical_, QAbstractSlider::SliderSingleStepAdd},
        {Qt::Key_PageUp, vertical_, QAbstractSlider::SliderPageStepSub},
        {Qt::Key_PageDown, vertical_, QAbstractSlider::SliderPageStepAdd},
        {Qt::Key_Home, horizontal_, QAbstractSlider::SliderToMinimum},
        {Qt::Key_Home, vertical_, QAbstractSlider::SliderToMinimum},
        {Qt::Key_End, horizontal_, QAbstractSlider::SliderToMaximum},
        {Qt::Key_End, vertical_, QAbstractSlider::SliderToMaximum},
    };
    bool moved = false;
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        for (const Move &move : moves) {
            if (move.key == event->key() && !move.bar->isHidden()) {
                move.bar->triggerAction(move.action);
                moved = true;
            }
        }
    }
    // Any other key goes on to the window, which drops it.
    if (!moved)
        QLabel::keyPressEvent(event);
}

void PictureView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int turn = event->angleDelta().y();
        if (turn != 0 && !picture_.isNull())
            zoomAt(turn > 0 ? zoom::stepIn(scale()) : zoom::stepOut(scale()), event->position());
        return;
    }
    // Over the picture as over its scroll bars.
    QScrollBar *bar = event->angleDelta().x() != 0 ? horizontal_ : vertical_;
    if (bar->isVisible())
        QApplication::sendEvent(bar, event);
    else
        event->ignore();
}

QSize PictureView::shownSize() const
{
    if (picture_.isNull())
        return {};
    const double s = scale();
    // At least one pixel each way, so that the divisions by the shown size elsewhere never meet
    // zero. 512 x 400 at a third gives 171 x 133; because of this rounding, the mappings use the
    // ratio of the sizes instead of scale().
    return {std::max(1, qRound(picture_.width() * s)), std::max(1, qRound(picture_.height() * s))};
}

PictureView::Viewport PictureView::viewport() const
{
    const QSize area = size();
    const QSize shown = shownSize();
    const int barWidth = vertical_->sizeHint().width();
    const int barHeight = horizontal_->sizeHint().height();
    // A bar for one direction takes room from the other, which may then
    // need one too.
    Viewport viewport;
    if (!fitting_) {
        // For a label of 500 x 400, bars 15 thick and a picture shown at 490 x 450, the first pass
        // finds only down. The second sees 490 > 485 and sets across too, leaving 485 x 385. A
        // third pass could change nothing more.
        for (int pass = 0; pass < 2; ++pass) {
            viewport.across = shown.width() > area.width() - (viewport.down ? barWidth : 0);
            viewport.down = shown.height() > area.height() - (viewport.across ? barHeight : 0);
        }
    }
    viewport.rect = QRect(0, 0, area.width() - (viewport.down ? barWidth : 0),
                          area.height() - (viewport.across ? barHeight : 0));
    return viewport;
}

QRect PictureView::pictureRect() const
{
    const QSize shown = shownSize();
    const QRect view = viewport().rect;
    // Each direction is decided on its own: a picture can be centred across and scrolled down.
    const int x = shown.width() <= view.width() ? (view.width() - shown.width()) / 2 : -horizontal_->value();
    const int y = shown.height() <= view.height() ? (view.height() - shown.height()) / 2 : -vertical_->value();
    return {QPoint(x, y), shown};
}

QPointF PictureView::centreOfView() const
{
    const QRect target = pictureRect();
    if (target.isEmpty())
        return {};
    const QRect view = viewport().rect;
    // In the picture's own pixels, so the point stays meaningful when the scale changes.
    return {(view.width() / 2.0 - target.x()) * picture_.width() / target.width(),
            (view.height() / 2.0 - target.y()) * picture_.height() / target.height()};
}

void PictureView::placeScrollBars(QPointF centre)
{
    const Viewport placed = viewport();
    const QRect view = placed.rect;
    const QSize shown = shownSize();
    horizontal_->setGeometry(0, view.height(), view.width(), horizontal_->sizeHint().height());
    vertical_->setGeometry(view.width(), 0, vertical_->sizeHint().width(), view.height());
    // The ranges come before the values, because setValue clamps to the range in force.
    horizontal_->setRange(0, std::max(0, shown.width() - view.width()));
    vertical_->setRange(0, std::max(0, shown.height() - view.height()));
    horizontal_->setPageStep(std::max(1, view.width()));
    vertical_->setPageStep(std::max(1, view.height()));
    if (!picture_.isNull()) {
        // A picture 1000 wide shown at 2000 in a view of 500 has the range 0 to 1500; centre 500
        // gives 1000 - 250 = 750, the middle.
        horizontal_->setValue(qRound(centre.x() * shown.width() / picture_.width() - view.width() / 2.0));
        vertical_->setValue(qRound(centre.y() * shown.height() / picture_.height() - view.height() / 2.0));
    }
    horizontal_->setVisible(placed.across);
    vertical_->setVisible(placed.down);
}

void PictureView::changeZoom(bool fit, double scale)
{
    // Must be taken before the two members change, as it is worked out from the old scale. The
    // signal comes after placing, so listeners read the new one.
    const QPointF centre = centreOfView();
    fitting_ = fit;
    fixedScale_ = scale;
    placeScrollBars(centre);
    update();
    emit scaleChanged();
    if (pointer_)
        point(*pointer_);
}

void PictureView::setRegion(std::optional<QRect> region)
{
    update(markedArea());
    region_ = region;
    update(markedArea());
    emit marksChanged();
}

void PictureView::setLine(std::optional<QLine> line)
{
    update(markedArea());
    line_ = line;
    update(markedArea());
    emit marksChanged();
}

QPoint PictureView::nearestPixel(QPointF position) const
{
    const QRect target = pictureRect();
    if (target.isEmpty())
        return {};
    const int x = int(std::floor((position.x() - target.x()) * picture_.width() / target.width()));
    const int y = int(std::floor((position.y() - target.y()) * picture_.height() / target.height()));
    return {std::clamp(x, 0, picture_.width() - 1), std::clamp(y, 0, picture_.height() - 1)};
}

QRegion PictureView::markedArea() const
{
    const QRect target = pictureRect();
    if (target.isEmpty())
        return {};
    QRegion area;
    if (region_) {
        const QRect outer = onLabel(*region_, target, picture_.size()).toAlignedRect().adjusted(-1, -1, 1, 1);
        area += QRegion(outer) - QRegion(outer.adjusted(2, 2, -2, -2));
    }
    if (line_) {
        const QRect ends = onLabel(spanning(line_->p1(), line_->p2()), target, picture_.size()).toAlignedRect();
        area += ends.adjusted(-1, -1, 1, 1);
    }
    return area & viewport().rect;
}

void PictureView::zoomAt(double scale, QPointF position)
{
    const QRect before = pictureRect();
    // The picture's point under position, where the mouse is over it; the
    // centre of the view's part of it otherwise.
    const QPointF anchor = before.contains(position.toPoint())
                               ? QPointF((position.x() - before.x()) * picture_.width() / before.width(),
                                         (position.y() - before.y()) * picture_.height() / before.height())
                               : centreOfView();
    const QPointF at = before.contains(position.toPoint()) ? position : QPointF(viewport().rect.center());
    fitting_ = false;
    fixedScale_ = std::clamp(scale, zoom::SmallestStep, zoom::LargestStep);
    // The centre that puts anchor at at once the bars are placed for it.
    const QSize shown = shownSize();
    const QRect view = viewport().rect;
    const QPointF centre(anchor.x() + (view.width() / 2.0 - at.x()) * picture_.width() / shown.width(),
                         anchor.y() + (view.height() / 2.0 - at.y()) * picture_.height() / shown.height());
    placeScrollBars(centre);
    update();
    emit scaleChanged();
    if (pointer_)
        point(*pointer_);
}

void PictureView::point(QPointF position)
{
    if (const std::optional<QPoint> pixel = pixelAt(position))
        emit pointedAt(*pixel);
    else
        emit pointerLeft();
}
