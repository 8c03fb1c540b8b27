// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeliveryRows.h"

#include <QCoreApplication>

// Builds the table rows for the card's frames in a fixed order: the card's interrupt count, the
// fetched count, then the shown count when it is known.
QList<TableRow> deliveryRows(const StatisticsSnapshot &snapshot, std::optional<uint64_t> shown)
{
    const auto text = [](const char *source) { return QCoreApplication::translate("DeliveryRows", source); };
    QList<TableRow> rows;
    rows.push_back({text(QT_TRANSLATE_NOOP("DeliveryRows", "Frames produced by the card (channel 1)")),
                    QString::number(snapshot.channels[0].interrupts), RowTone::Plain});
    rows.push_back({text(QT_TRANSLATE_NOOP("DeliveryRows", "Frames fetched by the window")),
                    QString::number(snapshot.count(RunCounter::Fetched)), RowTone::Plain});
    // An unknown count leaves the row out, while a known count of 0 still gets a row reading 0.
    if (shown)
        rows.push_back({text(QT_TRANSLATE_NOOP("DeliveryRows", "Frames shown by the window")), QString::number(*shown),
                        RowTone::Plain});
    return rows;
}
