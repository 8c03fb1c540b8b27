// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Picture figures" window: the histogram of the picture on display
// (the held one while frozen) per colour, the fourth byte on request; the
// figures of the region marked on the picture (its place and size, each
// colour's min, max, mean and standard deviation); the line profile along
// the line marked there; and "Copy", the figures as text. It reads the
// label's picture on its own timer, at most RefreshIntervalMs apart and only
// when the picture or the marks changed, and only while it is shown: the
// frame poll never waits for it.

#include <QWidget>

#include "FiguresText.h"

class PictureView;
class QCheckBox;
class QCustomPlot;
class QHideEvent;
class QLabel;
class QShowEvent;
class QTableWidget;
class QTimer;

class FiguresWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int RefreshIntervalMs = 500;

    // view must outlive the window.
    FiguresWindow(const PictureView &view, QWidget *parent);

    // What the window shows now.
    const ShownFigures &shown() const { return shown_; }

public slots:
    // Reads the label's picture again if it or the marks changed.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showFigures();
    void copyFigures();

    const PictureView &view_;
    QTimer *refreshTimer_;
    QCheckBox *fourthByte_;
    QCustomPlot *histogramPlot_;
    QLabel *region_;
    QTableWidget *table_;
    QCustomPlot *profilePlot_;
    ShownFigures shown_;
    // What the figures are of: none read yet.
    qint64 pictureKey_ = -1;
    std::optional<QRect> regionOf_;
    std::optional<QLine> lineOf_;
};
