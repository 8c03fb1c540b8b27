// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture figures window's figures as text, a tab between columns, one
// line each, in the window's language: the region and its figures per
// colour, the line's pixels, the histogram's counts per level. Copied to
// the clipboard as the statistics table is.

#include <QLine>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "PictureFigures.h"

struct ShownFigures {
    figures::Histogram histogram{};
    std::optional<figures::RegionFigures> region;
    std::optional<QLine> line;
    std::vector<figures::Bytes> profile;
    bool fourthByte = false;  // the fourth byte's column too
};

// A colour's name: "Red", "Green", "Blue", "Fourth byte", translated.
QString colourName(int colour);
// "x 10, y 20, 100 × 50", translated.
QString regionText(const QRect &region);
// The region's columns: colour, min, max, mean, standard deviation.
QStringList regionHeader();
// "Level": a colour's value, 0 to 255.
QString levelText();
// A figure with two decimals, as the window shows it.
QString figureText(double value);
QString figuresAsText(const ShownFigures &shown);
