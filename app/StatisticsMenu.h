// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Statistics" menu, after the form's menus, with "Frame statistics",
// which opens the statistics window (made at the first choice, then shown
// again). Its names stay English in every language, as the form's menus
// do; the window it opens follows the language.

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class FrameStatistics;
class QAction;
class QMainWindow;
class QMenu;
class StatisticsWindow;

class StatisticsMenu : public QObject {
    Q_OBJECT

public:
    // statistics must outlive this object.
    explicit StatisticsMenu(const FrameStatistics &statistics);
    ~StatisticsMenu() override;

    // Adds the menu to the window's menu bar, after the menus it holds.
    void addTo(QMainWindow *window);

    // Where the statistics window reads the frames shown in the run from.
    void setShownFrames(std::function<uint64_t()> shownFrames) { shownFrames_ = std::move(shownFrames); }

    // The statistics window, once it has been opened.
    StatisticsWindow *statisticsWindow() const { return statisticsWindow_.get(); }

private:
    void open();

    const FrameStatistics &statistics_;
    QMainWindow *mainWindow_ = nullptr;
    QMenu *menu_ = nullptr;
    QAction *entry_ = nullptr;
    std::unique_ptr<StatisticsWindow> statisticsWindow_;
    std::function<uint64_t()> shownFrames_;
};
