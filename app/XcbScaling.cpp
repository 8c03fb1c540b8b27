// SPDX-License-Identifier: GPL-3.0-or-later
#include "XcbScaling.h"

#include "XcbPictureFormat.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using xcbpicture::BlueMask, xcbpicture::GreenMask, xcbpicture::RedMask;

// The same format in RENDER's terms: a shift and a mask of each colour.
bool isPictureFormat(const xcb_render_pictforminfo_t &f)
{
    const xcb_render_directformat_t &d = f.direct;
    // Shift and mask together must give the colour's place in the word: red with shift 16 and mask
    // 0xFF gives 0xFF0000. The mask is widened first, since as a promoted signed int 0xFFFF << 16
    // would overflow.
    const auto is = [](uint16_t shift, uint16_t mask, uint32_t inWord) { return uint32_t(mask) << shift == inWord; };
    return f.type == XCB_RENDER_PICT_TYPE_DIRECT && f.depth == xcbpicture::Depth && d.alpha_mask == 0 &&
           is(d.red_shift, d.red_mask, RedMask) && is(d.green_shift, d.green_mask, GreenMask) &&
           is(d.blue_shift, d.blue_mask, BlueMask);
}
// The picture's edge pixels repeated outwards, as Qt's smoothing samples
// them: introduced in RENDER 0.10.
constexpr uint32_t RenderMajor = 0, RenderMinor = 10;
constexpr char SmoothFilter[] = "bilinear";
constexpr char SharpFilter[] = "nearest";

xcb_render_fixed_t fixed(double value)
{
    // 16.16 fixed point, to the nearest 1/65536: 0.5 becomes 32768, 2.0 becomes 131072. Values of
    // 32768 and more do not fit.
    return xcb_render_fixed_t(std::lround(value * 65536.0));
}

template <typename Reply>
std::unique_ptr<Reply, void (*)(void *)> owned(Reply *reply)
{
    // xcb allocates replies with malloc, hence free. A failed request gives a null reply, for
    // which the deleter is not run.
    return {reply, std::free};
}

xcb_render_pictformat_t pictureFormat(const xcb_render_query_pict_formats_reply_t *formats)
{
    for (auto it = xcb_render_query_pict_formats_formats_iterator(formats); it.rem;
         xcb_render_pictforminfo_next(&it))
        if (isPictureFormat(*it.data))
            return it.data->id;
    // 0 is no valid format id, so callers test it as "none".
    return 0;
}

xcb_render_pictformat_t visualFormat(const xcb_render_query_pict_formats_reply_t *formats, xcb_visualid_t visual)
{
    for (auto screen = xcb_render_query_pict_formats_screens_iterator(formats); screen.rem;
         xcb_render_pictscreen_next(&screen))
        for (auto depth = xcb_render_pictscreen_depths_iterator(screen.data); depth.rem;
             xcb_render_pictdepth_next(&depth))
            for (auto it = xcb_render_pictdepth_visuals_iterator(depth.data); it.rem;
                 xcb_render_pictvisual_next(&it))
                if (it.data->visual == visual)
                    return it.data->format;
    return 0;
}

}  // namespace

std::unique_ptr<XcbScaling> XcbScaling::probe(xcb_connection_t *connection, xcb_window_t root)
{
    // This data belongs to the connection and is not freed, unlike the replies below.
    const xcb_query_extension_reply_t *render = xcb_get_extension_data(connection, &xcb_render_id);
    if (!render || !render->present)
        return nullptr;
    const auto shm = owned(xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
    if (!shm || !shm->shared_pixmaps || shm->pixmap_format != XCB_IMAGE_FORMAT_Z_PIXMAP)
        return nullptr;
    const auto version = owned(xcb_render_query_version_reply(
        connection, xcb_render_query_version(connection, RenderMajor, RenderMinor), nullptr));
    // 0.9 is refused; 0.10 and 1.0 pass, as the minor number counts only within major version 0.
    if (!version || (version->major_version == RenderMajor && version->minor_version < RenderMinor))
        return nullptr;
    xcb_render_query_pict_formats_reply_t *formats =
        xcb_render_query_pict_formats_reply(connection, xcb_render_query_pict_formats(connection), nullptr);
    if (!formats)
        return nullptr;
    const xcb_render_pictformat_t source = pictureFormat(formats);
    if (!source) {
        std::free(formats);
        return nullptr;
    }
    // The new object takes over formats and frees it; composite searches it for the visual of each
    // new window.
    return std::make_unique<XcbScaling>(connection, root, formats, source);
}

XcbScaling::XcbScaling(xcb_connection_t *connection, xcb_window_t root,
                       xcb_render_query_pict_formats_reply_t *formats, xcb_render_pictformat_t sourceFormat)
    : connection_(connection), root_(root), formats_(formats, std::free), sourceFormat_(sourceFormat)
{
}

void XcbScaling::freeWindowPicture()
{
    if (windowPicture_)
        xcb_render_free_picture(connection_, windowPicture_);
    windowPicture_ = 0;
    // Forgetting the id as well makes the next composite look the window up again, even if it is
    // the same one.
    window_ = 0;
}

XcbScaling::Source XcbScaling::makeSource(xcb_shm_seg_t segment, QSize size)
{
    Source source{xcb_generate_id(connection_), xcb_generate_id(connection_)};
    // The pixmap's pixels are the segment itself, from offset 0: nothing is copied, and what is
    // written there later is what the server reads.
    xcb_shm_create_pixmap(connection_, source.pixmap, root_, uint16_t(size.width()), uint16_t(size.height()),
                          xcbpicture::Depth, segment, 0);
    // Smoothing at the border samples beyond the picture; without the padding it would mix in
    // transparent black there.
    const uint32_t repeat = XCB_RENDER_REPEAT_PAD;
    xcb_render_create_picture(connection_, source.picture, source.pixmap, sourceFormat_, XCB_RENDER_CP_REPEAT,
                              &repeat);
    return source;
}

void XcbScaling::freeSource(xcb_connection_t *connection, const Source &source)
{
    // The segment itself stays attached; only the server's two views of it go.
    xcb_render_free_picture(connection, source.picture);
    xcb_free_pixmap(connection, source.pixmap);
}

bool XcbScaling::composite(const Source &source, QSize pictureSize, xcb_window_t window, const QRect &target,
                           std::span<const QRect> parts, bool smooth)
{
    // The outcome is kept for each window, also a failed one: later calls for the same window then
    // return false without asking the server again.
    if (window != window_) {
        // A window of the widget's that is gone took its picture with it.
        window_ = window;
        windowPicture_ = 0;
        const auto attributes = owned(
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
        const xcb_render_pictformat_t format = attributes ? visualFormat(formats_.get(), attributes->visual) : 0;
        if (format) {
            windowPicture_ = xcb_generate_id(connection_);
            xcb_render_create_picture(connection_, windowPicture_, window, format, 0, nullptr);
        }
    }
    if (!windowPicture_)
        return false;
    // From the window's pixels to the picture's: the server samples at each
    // pixel's centre, as Qt does.
    const double toPictureX = double(pictureSize.width()) / target.width();
    const double toPictureY = double(pictureSize.height()) / target.height();
    // RENDER's transform runs from target to source. A picture 640 wide in a target at x 100, 1280
    // wide, has the factor 0.5 and the offset -50: window pixel 100 maps to 0, and 1380 to 640. An
    // empty target would divide by zero, so it must not be passed.
    const xcb_render_transform_t transform{fixed(toPictureX), 0, fixed(-target.x() * toPictureX),
                                           0, fixed(toPictureY), fixed(-target.y() * toPictureY),
                                           0, 0, fixed(1)};
    xcb_render_set_picture_transform(connection_, source.picture, transform);
    const char *filter = smooth ? SmoothFilter : SharpFilter;
    xcb_render_set_picture_filter(connection_, source.picture, uint16_t(std::strlen(filter)), filter, 0, nullptr);
    // Source and destination positions are both the window's, because the transform already leads
    // to the picture's pixels; parts drawn separately therefore join without a seam. SRC replaces
    // what the window held instead of blending.
    for (const QRect &part : parts)
        xcb_render_composite(connection_, XCB_RENDER_PICT_OP_SRC, source.picture, XCB_RENDER_PICTURE_NONE,
                             windowPicture_, int16_t(part.x()), int16_t(part.y()), 0, 0, int16_t(part.x()),
                             int16_t(part.y()), uint16_t(part.width()), uint16_t(part.height()));
    // True means that the requests are queued, not that they are drawn: nothing is flushed or
    // awaited here, and the segment's pixels must stay unchanged until the server has read them.
    return true;
}
