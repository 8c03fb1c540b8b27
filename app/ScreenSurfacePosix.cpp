// SPDX-License-Identifier: GPL-3.0-or-later
// The X11 surface: pictures in MIT-SHM segments that the X server has
// attached too, put onto the widget's window with ShmPutImage on Qt's own
// connection. Under any other platform (Wayland, offscreen), or where the
// server cannot attach the program's memory, there is none.

#include "ScreenSurface.h"
#include "StreamingCopy.h"
#include "XcbPictureFormat.h"
#include "XcbScaling.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using xcbpicture::BytesPerPixel;
// The PutImage request's own bytes, with the length word of a big request.
constexpr size_t PutImageRequestBytes = 28;

// What the surface and every picture made in it share: a picture may
// outlive the surface (a copy of it held elsewhere).
struct Segments {
    struct Entry {
        xcb_shm_seg_t id = 0;
        // A request sent after the segment's last put: once the server has
        // answered it, it has read the segment (it handles a connection's
        // requests in order).
        std::optional<unsigned int> readCheck;
        // Made at the segment's first scaled put.
        XcbScaling::Source source{};
    };

    explicit Segments(xcb_connection_t *connection) : connection(connection) {}

    xcb_connection_t *const connection;
    std::mutex mutex;
    std::unordered_map<const uchar *, Entry> byPixels;  // by the picture's first byte
};

struct Segment {
    std::shared_ptr<Segments> segments;
    xcb_shm_seg_t id;
    void *address;
};

// Qt's connection lives as long as the application; once that is going,
// the server lets go of the segments with the connection.
bool connectionOpen()
{
    return QCoreApplication::instance() && !QCoreApplication::closingDown();
}

// A picture's last reference is gone (on whatever thread let it go).
void releaseSegment(void *info)
{
    auto *segment = static_cast<Segment *>(info);
    XcbScaling::Source source;
    std::optional<unsigned int> readCheck;
    {
        const std::lock_guard lock(segment->segments->mutex);
        const auto entry = segment->segments->byPixels.find(static_cast<const uchar *>(segment->address));
        if (entry != segment->segments->byPixels.end()) {
            source = entry->second.source;
            readCheck = entry->second.readCheck;
            segment->segments->byPixels.erase(entry);
        }
    }
    if (connectionOpen()) {
        if (readCheck)
            xcb_discard_reply(segment->segments->connection, *readCheck);
        // After any put from it, in the connection's order.
        if (source.pixmap)
            XcbScaling::freeSource(segment->segments->connection, source);
        xcb_shm_detach(segment->segments->connection, segment->id);
        xcb_flush(segment->segments->connection);
    }
    shmdt(segment->address);
    delete segment;
}

// Memory the server has attached as id; removed from the system at once,
// so that it goes when both sides let go, however the program ends.
void *attachedMemory(xcb_connection_t *connection, size_t bytes, xcb_shm_seg_t &id)
{
    const int memory = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (memory < 0)
        return nullptr;
    void *address = shmat(memory, nullptr, 0);
    if (address == reinterpret_cast<void *>(-1)) {
        shmctl(memory, IPC_RMID, nullptr);
        return nullptr;
    }
    id = xcb_generate_id(connection);
    xcb_generic_error_t *error = xcb_request_check(connection, xcb_shm_attach_checked(connection, id, memory, 0));
    shmctl(memory, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(address);
        return nullptr;
    }
    return address;
}

// The server stores 32-bit pixels of depth 24 as the pictures hold them.
bool takesPicturePixels(const xcb_setup_t *setup, const xcb_screen_t *screen);

class XcbSurface final : public ScreenSurface {
public:
    XcbSurface(QWidget &widget, xcb_connection_t *connection)
        : widget_(widget), segments_(std::make_shared<Segments>(connection))
    {
        maxRequestBytes_ = size_t(xcb_get_maximum_request_length(connection)) * 4 - PutImageRequestBytes;
    }

    ~XcbSurface() override
    {
        scratch_ = QImage();
        // The widget's window is still there: the widget lets go of its
        // surface first.
        if (connectionOpen())
            leaveScreen(true);
    }

    bool showsOnScreen() override { return follow(); }

    QImage make(QSize size) override
    {
        if (size.isEmpty())
            return {};
        const qsizetype lineBytes = qsizetype(size.width()) * BytesPerPixel;
        xcb_shm_seg_t id = 0;
        void *address = attachedMemory(connection(), size_t(lineBytes) * size_t(size.height()), id);
        if (!address)
            return PictureMemory::make(size);
        {
            const std::lock_guard lock(segments_->mutex);
            segments_->byPixels[static_cast<const uchar *>(address)].id = id;
        }
        return QImage(static_cast<uchar *>(address), size.width(), size.height(), lineBytes, QImage::Format_RGB32,
                      releaseSegment, new Segment{segments_, id, address});
    }

    void beforeWriting(const QImage &picture) override
    {
        std::optional<unsigned int> readCheck;
        {
            const std::lock_guard lock(segments_->mutex);
            const auto entry = segments_->byPixels.find(picture.constBits());
            if (entry != segments_->byPixels.end())
                readCheck = std::exchange(entry->second.readCheck, std::nullopt);
        }
        // Answered long ago, as a rule: the answer is then read from what
        // the connection has received, without waiting.
        if (readCheck)
            std::free(xcb_get_input_focus_reply(connection(), xcb_get_input_focus_cookie_t{*readCheck}, nullptr));
    }

    // The server, not the program, reads a picture's pixels next.
    void write(void *to, const void *from, size_t bytes) override { copyPastTheCache(to, from, bytes); }

    void put(const QImage &picture, const QRect &part, QPoint target) override
    {
        const QRect source = part & picture.rect();
        if (source.isEmpty())
            return;
        if (!follow())
            return;
        const QPoint at = target + (source.topLeft() - part.topLeft());
        const xcb_window_t window = window_;
        // The request names a place in the segment in 16 bits.
        const bool addressable = picture.bytesPerLine() / BytesPerPixel <= UINT16_MAX && picture.height() <= UINT16_MAX;
        if (const std::optional<xcb_shm_seg_t> id = addressable ? segmentOf(picture) : std::nullopt) {
            // No completion event, which would come to Qt: the read check
            // after it tells instead.
            xcb_shm_put_image(connection(), window, gc_, uint16_t(picture.bytesPerLine() / BytesPerPixel),
                              uint16_t(picture.height()), uint16_t(source.x()), uint16_t(source.y()),
                              uint16_t(source.width()), uint16_t(source.height()), int16_t(at.x()), int16_t(at.y()),
                              xcbpicture::Depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, *id, 0);
            checkRead(picture);
        } else {
            sendRows(picture.format() == QImage::Format_RGB32 ? picture
                                                               : picture.convertToFormat(QImage::Format_RGB32),
                     source, at, window);
        }
        xcb_flush(connection());
    }

    bool putScaled(const QImage &picture, const QRect &target, std::span<const QRect> parts, bool smooth) override
    {
        if (!follow() || !scaling_ || picture.width() > XcbScaling::LargestSide || picture.height() > XcbScaling::LargestSide ||
            picture.bytesPerLine() != picture.width() * BytesPerPixel)
            return false;
        XcbScaling::Source source;
        {
            const std::lock_guard lock(segments_->mutex);
            const auto entry = segments_->byPixels.find(picture.constBits());
            if (entry == segments_->byPixels.end())
                return false;
            if (!entry->second.source.pixmap)
                entry->second.source = scaling_->makeSource(entry->second.id, picture.size());
            source = entry->second.source;
        }
        if (!scaling_->composite(source, picture.size(), window_, target, parts, smooth))
            return false;
        checkRead(picture);
        xcb_flush(connection());
        return true;
    }

    void paint(std::span<const QRect> rects, const std::function<void(QPainter &, const QRect &)> &draw) override
    {
        if (!follow())
            return;
        const QSize size = widget_.size();
        if (scratch_.width() < size.width() || scratch_.height() < size.height())
            scratch_ = make(size.expandedTo(scratch_.size()));
        if (scratch_.isNull())
            return;
        beforeWriting(scratch_);
        {
            QPainter painter(&scratch_);
            for (const QRect &rect : rects)
                draw(painter, rect);
        }
        for (const QRect &rect : rects)
            put(scratch_, rect, rect.topLeft());
    }

private:
    xcb_connection_t *connection() const { return segments_->connection; }

    // Whether the widget's window, as it is now, takes the pictures'
    // pixels. A window made again (on another screen, with another depth)
    // is asked once: the GC, the scaling and the segments' pixmaps belong
    // to one screen's root and are made again for another's.
    bool follow()
    {
        const auto window = xcb_window_t(widget_.winId());
        if (window == window_)
            return drawable_;
        window_ = window;
        drawable_ = false;
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), window), nullptr);
        if (!geometry)
            return false;
        const xcb_window_t root = geometry->root;
        const bool depth = geometry->depth == xcbpicture::Depth;
        std::free(geometry);
        if (root != root_) {
            // The window drawn on before is gone, and its picture with it.
            leaveScreen(false);
            enterScreen(root);
        }
        drawable_ = gc_ != 0 && depth;
        return drawable_;
    }

    // Makes what the surface draws with on the screen of root, where that
    // screen stores the pictures' pixels as they are.
    void enterScreen(xcb_window_t root)
    {
        root_ = root;
        const xcb_setup_t *setup = xcb_get_setup(connection());
        for (auto it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it)) {
            if (it.data->root != root || !takesPicturePixels(setup, it.data))
                continue;
            gc_ = xcb_generate_id(connection());
            const uint32_t noExposures = 0;
            xcb_create_gc(connection(), gc_, root, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
            scaling_ = XcbScaling::probe(connection(), root);
        }
    }

    // Lets go of what the server holds for the screen last drawn on, and
    // of the window's picture while the window is still there.
    void leaveScreen(bool windowThere)
    {
        if (scaling_) {
            if (windowThere)
                scaling_->freeWindowPicture();
            const std::lock_guard lock(segments_->mutex);
            for (auto &[pixels, entry] : segments_->byPixels)
                if (entry.source.pixmap)
                    XcbScaling::freeSource(connection(), std::exchange(entry.source, XcbScaling::Source{}));
        }
        scaling_.reset();
        if (gc_)
            xcb_free_gc(connection(), gc_);
        gc_ = 0;
        root_ = 0;
        xcb_flush(connection());
    }

    // The segment of picture; none for a picture of the heap.
    std::optional<xcb_shm_seg_t> segmentOf(const QImage &picture)
    {
        const std::lock_guard lock(segments_->mutex);
        const auto entry = segments_->byPixels.find(picture.constBits());
        if (entry == segments_->byPixels.end())
            return std::nullopt;
        return entry->second.id;
    }

    // After a put from picture's segment: the request whose answer tells
    // that the server has read it. An earlier one's answer is not needed.
    void checkRead(const QImage &picture)
    {
        const unsigned int sequence = xcb_get_input_focus(connection()).sequence;
        const std::lock_guard lock(segments_->mutex);
        const auto entry = segments_->byPixels.find(picture.constBits());
        if (entry == segments_->byPixels.end()) {
            xcb_discard_reply(connection(), sequence);
            return;
        }
        if (entry->second.readCheck)
            xcb_discard_reply(connection(), *entry->second.readCheck);
        entry->second.readCheck = sequence;
    }

    // A picture without a segment: its rows copied into requests of the
    // size the server takes.
    void sendRows(const QImage &picture, const QRect &source, QPoint at, xcb_window_t window)
    {
        const size_t rowBytes = size_t(source.width()) * BytesPerPixel;
        const int rowsPerRequest = int(std::max<size_t>(1, maxRequestBytes_ / rowBytes));
        std::vector<uchar> rows;
        for (int y = source.top(); y <= source.bottom(); y += rowsPerRequest) {
            const int count = std::min(rowsPerRequest, source.bottom() - y + 1);
            rows.resize(rowBytes * size_t(count));
            for (int i = 0; i < count; ++i)
                std::memcpy(rows.data() + rowBytes * size_t(i), picture.constScanLine(y + i) + source.x() * BytesPerPixel,
                            rowBytes);
            xcb_put_image(connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc_, uint16_t(source.width()),
                          uint16_t(count), int16_t(at.x()), int16_t(at.y() + (y - source.top())), 0, xcbpicture::Depth,
                          uint32_t(rows.size()), rows.data());
        }
    }

    QWidget &widget_;
    std::shared_ptr<Segments> segments_;
    size_t maxRequestBytes_;
    // The window drawn on last, and whether it takes the pictures' pixels.
    xcb_window_t window_ = 0;
    bool drawable_ = false;
    // Its screen's root, and what is drawn with there (none where the
    // screen stores pixels otherwise).
    xcb_window_t root_ = 0;
    xcb_gcontext_t gc_ = 0;
    // None where the server cannot scale pictures itself.
    std::unique_ptr<XcbScaling> scaling_;
    // What is painted rather than put from a picture is drawn here first.
    QImage scratch_;
};

bool takesPicturePixels(const xcb_setup_t *setup, const xcb_screen_t *screen)
{
    const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != littleEndian)
        return false;
    bool format = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        format = format || (it.data->depth == xcbpicture::Depth && it.data->bits_per_pixel == xcbpicture::BitsPerPixel);
    bool visual = false;
    for (auto depth = xcb_screen_allowed_depths_iterator(screen); depth.rem; xcb_depth_next(&depth)) {
        if (depth.data->depth != xcbpicture::Depth)
            continue;
        for (auto it = xcb_depth_visuals_iterator(depth.data); it.rem; xcb_visualtype_next(&it))
            visual = visual || (it.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && it.data->red_mask == xcbpicture::RedMask &&
                                it.data->green_mask == xcbpicture::GreenMask && it.data->blue_mask == xcbpicture::BlueMask);
    }
    return format && visual;
}

}  // namespace

std::unique_ptr<ScreenSurface> screenSurfaceFor(QWidget &widget)
{
    // Qt's own switch for its MIT-SHM use turns this off too. Puts are in
    // the window's pixels, which are the widget's only at a ratio of 1.
    if (qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM") || widget.devicePixelRatioF() != 1.0)
        return nullptr;
    // The offscreen platform answers for X11 too, without a connection.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    const xcb_query_extension_reply_t *shm = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!shm || !shm->present)
        return nullptr;
    // The window's own screen is asked when it is drawn on: some screen
    // must store the pictures' pixels as they are.
    const xcb_setup_t *setup = xcb_get_setup(connection);
    bool anyScreen = false;
    for (auto it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it))
        anyScreen = anyScreen || takesPicturePixels(setup, it.data);
    if (!anyScreen)
        return nullptr;
    // A server on another machine cannot attach the program's memory.
    xcb_shm_seg_t probe = 0;
    void *address = attachedMemory(connection, BytesPerPixel, probe);
    if (!address)
        return nullptr;
    xcb_shm_detach(connection, probe);
    shmdt(address);
    return std::make_unique<XcbSurface>(widget, connection);
}
