// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Scaling on the X server: a picture in a shared segment is read by the
// server through a pixmap of that segment and scaled by the RENDER
// extension straight into the window, so that a scaled picture costs the
// program no more than one shown at its own size.

#include <QRect>
#include <QSize>

#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <span>

class XcbScaling {
public:
    // A segment as the server's RENDER extension reads it.
    struct Source {
        xcb_pixmap_t pixmap = 0;
        xcb_render_picture_t picture = 0;
    };

    // None where the server cannot make pixmaps of shared memory, or has
    // no RENDER extension with pictures that repeat their edges.
    static std::unique_ptr<XcbScaling> probe(xcb_connection_t *connection, xcb_window_t root);
    XcbScaling(xcb_connection_t *connection, xcb_window_t root, xcb_render_query_pict_formats_reply_t *formats,
               xcb_render_pictformat_t sourceFormat);
    // Lets go of what the server holds for the window, while it still has it.
    void freeWindowPicture();

    // The server places a source's pixels in 16.16 fixed point: a picture
    // scaled by it is at most this wide and high.
    static constexpr int LargestSide = INT16_MAX;

    // A source for a segment of size (at most LargestSide each way).
    Source makeSource(xcb_shm_seg_t segment, QSize size);
    static void freeSource(xcb_connection_t *connection, const Source &source);

    // The parts of window that lie in target, from source (pictureSize)
    // scaled to fill target: smoothed, or as sharp squares of its pixels.
    // False, with nothing sent, where the window's pixels are of no format
    // the server renders into.
    bool composite(const Source &source, QSize pictureSize, xcb_window_t window, const QRect &target,
                   std::span<const QRect> parts, bool smooth);

private:
    xcb_connection_t *connection_;
    xcb_window_t root_;
    std::unique_ptr<xcb_render_query_pict_formats_reply_t, void (*)(void *)> formats_;
    xcb_render_pictformat_t sourceFormat_;
    // The window drawn into: its id at the time, and its picture (none where
    // its visual has no format).
    xcb_window_t window_ = 0;
    xcb_render_picture_t windowPicture_ = 0;
};
