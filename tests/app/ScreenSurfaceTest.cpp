// SPDX-License-Identifier: GPL-3.0-or-later
// The picture label on a real X server: its pictures in memory the server
// shares, what it paints read back from its window (every exposed pixel as
// the label draws it, and no other), a picture not rewritten while the
// server may still read it, the window's frames on screen, on the
// server's second screen and after a move to another screen, and
// Qt's backing store where the server offers no shared memory.

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <xcb/render.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "PictureCases.h"
#include "PictureView.h"
#include "VideoWindow.h"

namespace {

constexpr QRgb ColourBits = 0xFFFFFF;

xcb_connection_t *connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The widget's window as the server holds it, colours only, from a window
// of depth 24 or 16 (5, 6 and 5 bits widened as Qt widens them).
QImage onScreen(QWidget &widget, const QRect &rect, int depth = 24)
{
    xcb_get_image_reply_t *reply =
        xcb_get_image_reply(connection(),
                            xcb_get_image(connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_drawable_t(widget.winId()),
                                          int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
                                          uint16_t(rect.height()), ~0u),
                            nullptr);
    if (!reply)
        return {};
    QImage image(rect.size(), QImage::Format_RGB32);
    if (depth == 16) {
        // Rows padded to 32 bits.
        const auto *halves = reinterpret_cast<const uint16_t *>(xcb_get_image_data(reply));
        const int stride = (rect.width() + 1) / 2 * 2;
        QImage shallow(rect.size(), QImage::Format_RGB16);
        for (int y = 0; y < rect.height(); ++y)
            std::memcpy(shallow.scanLine(y), halves + y * stride, size_t(rect.width()) * 2);
        image = shallow.convertToFormat(QImage::Format_RGB32);
    } else {
        const auto *words = reinterpret_cast<const uint32_t *>(xcb_get_image_data(reply));
        for (int y = 0; y < rect.height(); ++y) {
            auto *line = reinterpret_cast<uint32_t *>(image.scanLine(y));
            for (int x = 0; x < rect.width(); ++x)
                line[x] = words[y * rect.width() + x] & ColourBits;
        }
    }
    std::free(reply);
    return image;
}

// Paints the widget's whole window in the sentinel colour, past Qt.
void fillWithSentinel(QWidget &widget)
{
    const xcb_gcontext_t gc = xcb_generate_id(connection());
    const uint32_t colour = Sentinel & ColourBits;
    xcb_create_gc(connection(), gc, xcb_drawable_t(widget.winId()), XCB_GC_FOREGROUND, &colour);
    const xcb_rectangle_t all{0, 0, uint16_t(widget.width()), uint16_t(widget.height())};
    xcb_poly_fill_rectangle(connection(), xcb_drawable_t(widget.winId()), gc, 1, &all);
    xcb_free_gc(connection(), gc);
}

// Whether the picture's pixels lie in System V shared memory.
bool inSharedMemory(const QImage &picture)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const auto address = reinterpret_cast<quintptr>(picture.constBits());
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QList<QByteArray> range = line.left(line.indexOf(' ')).split('-');
        if (range.size() == 2 && range[0].toULongLong(nullptr, 16) <= address &&
            address < range[1].toULongLong(nullptr, 16))
            return line.contains("SYSV");
    }
    return false;
}

QImage colours(const QImage &picture)
{
    return withoutFourthByte(picture);
}

class ScreenView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(view.paintsOnScreen()) << "no surface on this X server";
        picture = view.pictureMemory().make(QSize(200, 100));
        ASSERT_FALSE(picture.isNull());
        fillTestPicture(picture);
        resize(QSize(400, 300));
        view.setPicture(picture);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
    }

    // The label fills its window, as it fills its part of the main window.
    void resize(QSize size)
    {
        window.resize(size);
        view.setGeometry(QRect(QPoint(), size));
    }

    // What the label's own drawing gives for exposed, on a canvas of its size.
    QImage drawn(const QRect &exposed)
    {
        QImage canvas(view.size(), QImage::Format_RGB32);
        canvas.fill(Sentinel);
        {
            QPainter painter(&canvas);
            view.draw(painter, exposed);
        }
        return colours(canvas);
    }

    // Scrolled to the picture's right end and painted again over the
    // sentinel: the label's part above its horizontal scroll bar.
    QRect repaintedAtTheRightEnd()
    {
        QScrollBar *across = nullptr;
        for (QScrollBar *bar : view.findChildren<QScrollBar *>())
            if (bar->orientation() == Qt::Horizontal && bar->isVisible())
                across = bar;
        if (!across)
            return {};
        across->setValue(across->maximum());
        QApplication::processEvents();
        fillWithSentinel(view);
        view.repaint();
        return QRect(0, 0, across->width(), across->y());
    }

    // The label inside a window, as in the program: a window of its own
    // is then the label's alone, not its scroll bars'.
    QWidget window;
    PictureView &view = *new PictureView(&window);
    QImage picture;
};

TEST_F(ScreenView, PicturesLieInSharedMemoryAndAreShownAsTheyAre)
{
    EXPECT_TRUE(inSharedMemory(picture));
    const QImage screen = onScreen(view, view.rect());
    EXPECT_EQ(screen.copy(view.pictureRect()), colours(picture));
    EXPECT_EQ(screen, drawn(view.rect()));
    // Rendered elsewhere, it paints there as any widget does.
    EXPECT_EQ(colours(view.grab().toImage()), screen);
}

TEST_F(ScreenView, APictureOfTheHeapIsSentInRequestsTheServerTakes)
{
    // Larger than the server's largest request (4 MiB, as it is run).
    QImage heap = heapPictureMemory().make(QSize(1200, 1000));
    EXPECT_FALSE(inSharedMemory(heap));
    fillTestPicture(heap);
    // Larger than before, around the picture too.
    resize(QSize(1250, 1020));
    view.setPicture(heap);
    QApplication::processEvents();
    fillWithSentinel(view);
    view.repaint();
    EXPECT_EQ(onScreen(view, view.rect()), drawn(view.rect()));
}

// At 100 % and scaled by the server: both read the picture's own memory.
class ReadByTheServer : public ScreenView, public ::testing::WithParamInterface<double> {};

TEST_P(ReadByTheServer, APicturePutIsReadByTheServerBeforeItIsWrittenAgain)
{
    const xcb_query_extension_reply_t *render = xcb_get_extension_data(connection(), &xcb_render_id);
    if (GetParam() != 1.0 && !(render && render->present))
        GTEST_SKIP() << "the server cannot scale: the label draws the scaled picture itself";
    // Painted once at the scale, so that all the server is to hold for it
    // is made now, while the server answers.
    view.setScale(GetParam());
    QApplication::processEvents();
    view.repaint();
    const QImage before = onScreen(view, view.pictureRect());
    ASSERT_EQ(before, drawn(view.rect()).copy(view.pictureRect()));
    // Another client holds the server, which then leaves the label's put
    // unread in its queue.
    xcb_connection_t *other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    xcb_grab_server(other);
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    // A label that drew the picture itself would wait for the server in its
    // paint, which the grab holds: let go after a bound, so that it fails
    // rather than hangs.
    std::promise<void> painted;
    std::thread release([other, done = painted.get_future()] {
        if (done.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
            xcb_ungrab_server(other);
            xcb_flush(other);
        }
    });
    view.repaint(view.pictureRect());
    painted.set_value();
    release.join();
    std::atomic<bool> written{false};
    std::thread writer([&] {
        view.pictureMemory().beforeWriting(picture);
        // Straight into the pixels, as the next frame's copy writes them.
        std::memset(const_cast<uchar *>(picture.constBits()), 0, size_t(picture.sizeInBytes()));
        written = true;
    });
    // A writer that does not wait for the server gets through in this
    // time; one that does cannot, however long it is given.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(written.load());
    xcb_ungrab_server(other);
    xcb_flush(other);
    writer.join();
    xcb_disconnect(other);
    EXPECT_EQ(onScreen(view, view.pictureRect()), before);
}

INSTANTIATE_TEST_SUITE_P(Scales, ReadByTheServer, ::testing::Values(1.0, 0.5, 1.5));

// A picture of noise, where any rounding shows, in a label that fits it at
// scales smoothed and sharp: the server's scaling is Qt's drawing, the same
// squares where sharp, where smoothed within what the two filters' weights
// round differently.
struct ScaledCase {
    QSize label;
    int tolerance;  // in levels of a colour
};

void PrintTo(const ScaledCase &c, std::ostream *out)
{
    *out << c.label.width() << "x" << c.label.height();
}

class ScaledOnScreen : public ScreenView, public ::testing::WithParamInterface<ScaledCase> {};

TEST_P(ScaledOnScreen, IsAsTheLabelDrawsIt)
{
    const ScaledCase &c = GetParam();
    uint32_t noise = 12345;
    for (int y = 0; y < picture.height(); ++y) {
        // Written in place, as a frame is: the picture stays in shared memory.
        auto *line = reinterpret_cast<QRgb *>(const_cast<uchar *>(picture.constScanLine(y)));
        for (int x = 0; x < picture.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            line[x] = 0xFF000000u | (noise >> 8);
        }
    }
    view.setPicture(picture);
    resize(c.label);
    view.fitToWindow();
    QApplication::processEvents();
    fillWithSentinel(view);
    view.repaint();
    const QImage screen = onScreen(view, view.rect());
    const QImage expected = drawn(view.rect());
    int worst = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb a = screen.pixel(x, y), b = expected.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(worst, c.tolerance) << "at " << view.scale() * 100 << " %";
}

// For the 200 x 100 picture: 66.5 %, 150 %, 258.5 %, 500 %.
INSTANTIATE_TEST_SUITE_P(Fitted, ScaledOnScreen,
                         ::testing::Values(ScaledCase{{133, 67}, 3}, ScaledCase{{300, 150}, 3},
                                           ScaledCase{{517, 263}, 0}, ScaledCase{{1000, 500}, 0}));

class ExposedOnScreen : public ScreenView, public ::testing::WithParamInterface<ExposedCase> {};

TEST_P(ExposedOnScreen, EveryPixelAsTheLabelDrawsItAndNoOther)
{
    const ExposedCase &c = GetParam();
    zoomTo(view, c);
    QApplication::processEvents();
    fillWithSentinel(view);
    view.repaint(c.exposed);
    const QImage screen = onScreen(view, view.rect());
    const QImage expected = drawn(c.exposed);
    QRegion bars;
    for (QScrollBar *bar : view.findChildren<QScrollBar *>())
        if (bar->isVisible())
            bars += bar->geometry();
    int painted = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            if (bars.contains(QPoint(x, y)))
                continue;
            const bool exposed = c.exposed.contains(x, y);
            ASSERT_EQ(screen.pixel(x, y) & ColourBits, exposed ? expected.pixel(x, y) & ColourBits : (Sentinel & ColourBits))
                << x << "," << y << (exposed ? " exposed" : " not exposed");
            painted += exposed;
        }
    EXPECT_GT(painted, 0);
}

INSTANTIATE_TEST_SUITE_P(Rectangles, ExposedOnScreen, exposedCases);

TEST_F(ScreenView, ScrollingShowsThePicturesOtherPart)
{
    view.setScale(4.0);
    const QRect seen = repaintedAtTheRightEnd();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(onScreen(view, seen), drawn(view.rect()).copy(seen));
}

TEST_F(ScreenView, ScrollBarsShownByAZoomAreOnTheLabelsWindow)
{
    fillWithSentinel(view);
    view.setScale(4.0);
    const auto barsOnScreen = [this] {
        const QList<QScrollBar *> bars = view.findChildren<QScrollBar *>();
        return bars.size() == 2 && std::all_of(bars.begin(), bars.end(), [this](QScrollBar *bar) {
                   return bar->isVisible() &&
                          onScreen(view, bar->geometry()) == colours(bar->grab().toImage());
               });
    };
    // Qt paints them at its next update of the window.
    ASSERT_TRUE(QTest::qWaitFor(barsOnScreen, 10000));
    // The label painted again, the bars not: they stay as Qt put them.
    view.repaint();
    EXPECT_TRUE(barsOnScreen());
}

TEST_F(ScreenView, APictureWiderThanAPutCanNameIsShownAtItsFarEnd)
{
    QImage wide = view.pictureMemory().make(QSize(70000, 8));
    ASSERT_FALSE(wide.isNull());
    for (int y = 0; y < wide.height(); ++y)
        for (int x = 0; x < wide.width(); ++x)
            wide.setPixel(x, y, qRgb(x % 251, (x >> 8) % 256, y * 16));
    view.setPicture(wide);
    const QRect seen = repaintedAtTheRightEnd() & view.pictureRect();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(onScreen(view, seen), drawn(view.rect()).copy(seen));
}

// The server places a scaled picture's pixels in 16.16 fixed point: a
// picture wider than that names is drawn by the label, right to its far end.
TEST_F(ScreenView, AScaledPictureWiderThanTheServerPlacesIsShownAtItsFarEnd)
{
    QImage wide = view.pictureMemory().make(QSize(40000, 8));
    ASSERT_FALSE(wide.isNull());
    for (int y = 0; y < wide.height(); ++y)
        for (int x = 0; x < wide.width(); ++x)
            wide.setPixel(x, y, qRgb(x % 251, (x >> 8) % 256, y * 16));
    view.setPicture(wide);
    view.setScale(2.0);
    const QRect seen = repaintedAtTheRightEnd() & view.pictureRect();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(onScreen(view, seen), drawn(view.rect()).copy(seen));
}

// The region's and the line's outlines over the picture, at 100 % and
// scaled by the server, as the label draws them.
TEST_F(ScreenView, MarksAreOnScreenOverThePicture)
{
    view.setRegion(QRect(20, 10, 50, 30));
    view.setLine(QLine(150, 90, 100, 20));
    for (const double scale : {1.0, 1.5}) {
        view.setScale(scale);
        QApplication::processEvents();
        fillWithSentinel(view);
        view.repaint();
        const QImage screen = onScreen(view, view.rect());
        const QImage expected = drawn(view.rect());
        EXPECT_EQ(screen, expected) << "at " << scale * 100 << " %";
    }
    // The outlines are there at all.
    const QImage marked = drawn(view.rect());
    view.setRegion(std::nullopt);
    view.setLine(std::nullopt);
    EXPECT_NE(drawn(view.rect()), marked);
}

// A screen of the server other than the window's, when it has one: Qt
// makes the window again there, with the label's window in it.
QScreen *anotherXScreen(QWidget &window)
{
    for (QScreen *screen : QGuiApplication::screens())
        if (!window.screen()->virtualSiblings().contains(screen))
            return screen;
    return nullptr;
}

// The colours a screen of depth 16 keeps of a picture.
QImage atDepth(const QImage &picture, int depth)
{
    return depth == 16 ? picture.convertToFormat(QImage::Format_RGB16).convertToFormat(QImage::Format_RGB32)
                       : picture;
}

// The picture as the label shows it on its window's screen now: through
// its surface where the screen takes 32-bit pixels as they are, through Qt
// on any other; at 100 % and at 200 %.
void expectShownOnItsScreen(QWidget &window, PictureView &view, const QImage &picture)
{
    const int depth = window.screen()->depth();
    EXPECT_EQ(view.paintsOnScreen(), depth == 24) << "depth " << depth;
    view.setScale(1.0);
    QApplication::processEvents();
    view.repaint();
    EXPECT_EQ(onScreen(view, view.pictureRect(), depth), atDepth(colours(picture), depth)) << "depth " << depth;
    view.setScale(2.0);
    QApplication::processEvents();
    view.repaint();
    // Whole in the label, in sharp squares of two pixels.
    ASSERT_TRUE(view.rect().contains(view.pictureRect()));
    EXPECT_EQ(onScreen(view, view.pictureRect(), depth), atDepth(colours(picture).scaled(picture.size() * 2), depth))
        << "depth " << depth;
}

// Run on a server of two screens. Qt itself shows no native child window
// after a move to a screen of another depth than the one it was made on
// (its backing store keeps the first depth), so the move tried is to a
// screen of depth 24 from one of the same depth or of 16.
TEST(MovedWindow, ThePictureIsShownOnEachScreen)
{
    QWidget window;
    PictureView &view = *new PictureView(&window);
    QImage picture = view.pictureMemory().make(QSize(200, 100));
    fillTestPicture(picture);
    window.resize(400, 300);
    view.setGeometry(0, 0, 400, 300);
    view.setPicture(picture);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_NO_FATAL_FAILURE(expectShownOnItsScreen(window, view, picture));
    QScreen *other = anotherXScreen(window);
    ASSERT_NE(other, nullptr) << "the server has one screen";
    const WId before = view.winId();
    // Qt makes the windows again there.
    window.hide();
    window.setScreen(other);
    window.show();
    ASSERT_NE(view.winId(), before);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    expectShownOnItsScreen(window, view, picture);
}

// The window's frames, copied into the label's memory and put from there.
TEST_F(VideoWindow, EachNewFrameIsOnScreenWithTheCardsPixels)
{
    makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *view = qobject_cast<PictureView *>(label());
    ASSERT_TRUE(view->paintsOnScreen());
    ASSERT_NO_FATAL_FAILURE(start());
    for (uint32_t id = 1; id <= 3; ++id) {
        ASSERT_NO_FATAL_FAILURE(frame());
        tick();
        EXPECT_TRUE(inSharedMemory(view->picture())) << "frame " << id;
        // The label asked for its paint; the event loop gives it.
        QApplication::processEvents();
        EXPECT_EQ(onScreen(*view, view->pictureRect()), cardPicture(id)) << "frame " << id;
    }
}

// Run under a server without MIT-SHM, or with Qt's use of it turned off.
TEST(NoSurface, ThePictureIsDrawnThroughQtsBackingStore)
{
    PictureView view;
    EXPECT_FALSE(view.paintsOnScreen());
    QImage picture = view.pictureMemory().make(QSize(200, 100));
    EXPECT_FALSE(inSharedMemory(picture));
    fillTestPicture(picture);
    view.resize(400, 300);
    view.setPicture(picture);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.repaint();
    EXPECT_EQ(onScreen(view, view.pictureRect()), colours(picture));
}

}  // namespace
