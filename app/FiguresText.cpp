// SPDX-License-Identifier: GPL-3.0-or-later
#include "FiguresText.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// Turns the figures held in a ShownFigures into translated, tab-separated text, and supplies the
// single labels and number formats that the window uses as well. figuresAsText writes up to three
// blocks one after another: the region, the line and the histogram. The first two are left out
// when nothing is marked, whereas the histogram is written in every case. This string is the
// translation context, so it has to equal the one inside each QT_TRANSLATE_NOOP, or the lookup
// falls back to the source text.
constexpr char Context[] = "FiguresText";
constexpr int Decimals = 2;

QString text(const char *source) { return QCoreApplication::translate(Context, source); }

// The fourth byte is the last colour index, so leaving it out just shortens each loop by one:
// indexes 0 to 2 remain.
int colours(const ShownFigures &shown) { return shown.fourthByte ? figures::Colours : figures::Colours - 1; }

QString row(const QStringList &cells) { return cells.join(QLatin1Char('\t')) + QLatin1Char('\n'); }

}  // namespace

QString colourName(int colour)
{
    static const char *const names[figures::Colours] = {
        QT_TRANSLATE_NOOP("FiguresText", "Red"),
        QT_TRANSLATE_NOOP("FiguresText", "Green"),
        QT_TRANSLATE_NOOP("FiguresText", "Blue"),
        QT_TRANSLATE_NOOP("FiguresText", "Fourth byte"),
    };
    // colour is not checked and must lie in 0 to figures::Colours - 1.
    return text(names[colour]);
}

QString regionText(const QRect &region)
{
    return text(QT_TRANSLATE_NOOP("FiguresText", "x %1, y %2, %3 \u00d7 %4"))
        .arg(region.x())
        .arg(region.y())
        .arg(region.width())
        .arg(region.height());
}

QStringList regionHeader()
{
    return {text(QT_TRANSLATE_NOOP("FiguresText", "Colour")), text(QT_TRANSLATE_NOOP("FiguresText", "Min")),
            text(QT_TRANSLATE_NOOP("FiguresText", "Max")), text(QT_TRANSLATE_NOOP("FiguresText", "Mean")),
            text(QT_TRANSLATE_NOOP("FiguresText", "Standard deviation"))};
}

QString levelText() { return text(QT_TRANSLATE_NOOP("FiguresText", "Level")); }

QString figureText(double value) { return QString::number(value, 'f', Decimals); }

QString figuresAsText(const ShownFigures &shown)
{
    QString result;
    const int n = colours(shown);
    // A region can be set and still be empty; it is then treated like no region.
    if (shown.region && !shown.region->region.isEmpty()) {
        result += row({text(QT_TRANSLATE_NOOP("FiguresText", "Region")), regionText(shown.region->region)});
        result += row(regionHeader());
        for (int c = 0; c < n; ++c) {
            const figures::ColourFigures &f = shown.region->colours[size_t(c)];
            result += row({colourName(c), QString::number(f.min), QString::number(f.max), figureText(f.mean),
                           figureText(f.deviation)});
        }
    }
    if (shown.line) {
        result += row({text(QT_TRANSLATE_NOOP("FiguresText", "Line")),
                       text(QT_TRANSLATE_NOOP("FiguresText", "from x %1, y %2 to x %3, y %4"))
                           .arg(shown.line->x1())
                           .arg(shown.line->y1())
                           .arg(shown.line->x2())
                           .arg(shown.line->y2())});
        // The header and the rows below take their colour columns from the same n, which keeps
        // them aligned.
        QStringList head{text(QT_TRANSLATE_NOOP("FiguresText", "Step"))};
        for (int c = 0; c < n; ++c)
            head << colourName(c);
        result += row(head);
        for (size_t i = 0; i < shown.profile.size(); ++i) {
            // The step is the index into the profile, counted from 0, not a picture coordinate.
            QStringList cells{QString::number(i)};
            for (int c = 0; c < n; ++c)
                cells << QString::number(shown.profile[i][size_t(c)]);
            result += row(cells);
        }
    }
    QStringList head{levelText()};
    for (int c = 0; c < n; ++c)
        head << colourName(c);
    result += row(head);
    // Each level gets a row, including those with a count of 0, so the block has the same number
    // of rows for any picture.
    for (int level = 0; level < figures::Levels; ++level) {
        QStringList cells{QString::number(level)};
        for (int c = 0; c < n; ++c)
            cells << QString::number(shown.histogram[size_t(c)][size_t(level)]);
        result += row(cells);
    }
    return result;
}
