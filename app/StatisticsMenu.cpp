// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatisticsMenu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "StatisticsWindow.h"

// Hangs a menu with one entry on the main window's menu bar and opens the statistics window from
// it. addTo must run first, since open parents the window on the main window stored there. The
// first choice makes the window, later ones bring the same one back to the front.
StatisticsMenu::StatisticsMenu(const FrameStatistics &statistics) : statistics_(statistics) {}

// Defined here, where StatisticsWindow is a complete type, as the unique_ptr needs to delete it.
StatisticsMenu::~StatisticsMenu() = default;

void StatisticsMenu::addTo(QMainWindow *window)
{
    mainWindow_ = window;
    menu_ = new QMenu(window->menuBar());
    menu_->setObjectName(QStringLiteral("menuStatistics"));
    entry_ = new QAction(window);
    entry_->setObjectName(QStringLiteral("Mnu_FrameStatistics"));
    entry_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    menu_->addAction(entry_);
    window->menuBar()->addAction(menu_->menuAction());
    connect(entry_, &QAction::triggered, this, &StatisticsMenu::open);
    // English in every language, like the form's menus.
    menu_->setTitle(QStringLiteral("Statistics"));
    entry_->setText(QStringLiteral("Frame statistics"));
}

void StatisticsMenu::open()
{
    if (!statisticsWindow_) {
        statisticsWindow_ = std::make_unique<StatisticsWindow>(statistics_, mainWindow_);
        // Handed over only at this point, so setShownFrames has to be called before the first
        // opening.
        statisticsWindow_->setShownFrames(shownFrames_);
    }
    statisticsWindow_->show();
    statisticsWindow_->raise();
    statisticsWindow_->activateWindow();
}
