// SPDX-License-Identifier: GPL-3.0-or-later
#include "ElidedLabel.h"

#include <QPainter>
#include <QStyle>

namespace {

// Lets a layout squeeze the label below its text by reporting a small minimum size, then paints
// whatever part of the text fits, ending in this character.
constexpr QChar Ellipsis(u'\u2026');

}  // namespace

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const
{
    // With the full size hint as its minimum, the layout takes width from other labels first.
    if (keptWhole_)
        return sizeHint();
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(Ellipsis) + margins.left() + margins.right() + 2 * margin(),
            QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect room = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    // Elided afresh at each paint, so text() is never altered and a wider label shows more again.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}
