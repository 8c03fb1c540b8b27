// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingMenu.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>

#include "RecordingViewer.h"

// Adds one entry to a menu that asks for a folder and shows the recording in it, keeping the
// viewer already on display when the new folder cannot be opened.
RecordingMenu::RecordingMenu() = default;
RecordingMenu::~RecordingMenu() = default;

void RecordingMenu::addTo(QMainWindow *window, QMenu *menu, QAction *before)
{
    window_ = window;
    entry_ = new QAction(window);
    entry_->setObjectName(QStringLiteral("Mnu_OpenRecording"));
    menu->insertAction(before, entry_);
    connect(entry_, &QAction::triggered, this, &RecordingMenu::choose);
    setTexts();
    // Comes last because eventFilter() ends in setTexts(), which needs entry_ to exist.
    window->installEventFilter(this);
}

bool RecordingMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_ && event->type() == QEvent::LanguageChange)
        setTexts();
    return QObject::eventFilter(watched, event);
}

void RecordingMenu::setTexts() { entry_->setText(QStringLiteral("Open recording\u2026")); }

void RecordingMenu::choose()
{
    const QString folder = QFileDialog::getExistingDirectory(window_, tr("Open recording"));
    // An empty string means the dialog was cancelled.
    if (!folder.isEmpty())
        open(folder);
}

void RecordingMenu::open(const QString &folder)
{
    auto viewer = std::make_unique<RecordingViewer>();
    QString problem;
    // The recording is tried in a local viewer that has not been shown: on failure it is destroyed
    // on return and viewer_ stays as it was.
    if (!viewer->open(folder, &problem)) {
        QMessageBox::warning(window_, tr("Open recording"), tr("The recording cannot be opened: %1.").arg(problem));
        return;
    }
    viewer_ = std::move(viewer);
    viewer_->show();
    viewer_->activateWindow();
}
