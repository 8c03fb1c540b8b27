// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeliveryReadout.h"

#include <QCoreApplication>
#include <QStatusBar>

#include "ElidedLabel.h"

namespace {

// The counts take what room is left; the permanent parts keep theirs
// while there is enough.
constexpr int CountsStretch = 1;

}  // namespace

void DeliveryReadout::addTo(QStatusBar *bar)
{
    counts_ = new ElidedLabel(bar);
    counts_->setObjectName(QStringLiteral("Lbl_FrameCounts"));
    // The channels' counts first: the other parts are cut before them.
    counts_->keepWhole();
    bar->addWidget(counts_, CountsStretch);
    delivery_ = new ElidedLabel(bar);
    delivery_->setObjectName(QStringLiteral("Lbl_Delivery"));
    bar->addPermanentWidget(delivery_);
}

void DeliveryReadout::show(const QString &counts, uint32_t cardFrames, Totals totals, QSize frameSize)
{
    counts_->setText(counts);
    delivery_->setText(deliveryText(cardFrames, totals.fetched - last_.fetched, totals.shown - last_.shown, frameSize));
    last_ = totals;
}

QString deliveryText(uint32_t cardFrames, uint64_t fetched, uint64_t shown, QSize frameSize)
{
    return QCoreApplication::translate("DeliveryReadout", "Card %1 fps, fetched %2/s, shown %3/s, %4 \u00d7 %5")
        .arg(cardFrames)
        .arg(fetched)
        .arg(shown)
        .arg(frameSize.width())
        .arg(frameSize.height());
}
