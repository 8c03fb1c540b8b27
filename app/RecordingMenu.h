// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Open recording..." in the window's Command menu: a recording's folder
// chosen and shown in a viewer window of its own (one at a time), or why
// it cannot be. Its texts follow the language: the entry is made with the
// main window, before the translations are loaded.

#include <QObject>

#include <memory>

class QAction;
class QEvent;
class QMainWindow;
class QMenu;
class RecordingViewer;

class RecordingMenu : public QObject {
    Q_OBJECT

public:
    RecordingMenu();
    ~RecordingMenu() override;

    // Adds the entry to menu before its entry before.
    void addTo(QMainWindow *window, QMenu *menu, QAction *before);
    // Opens folder's recording in the viewer; a message box says why not.
    void open(const QString &folder);

    // The viewer, once a recording was opened.
    RecordingViewer *viewer() const { return viewer_.get(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose();
    void setTexts();

    QMainWindow *window_ = nullptr;
    QAction *entry_ = nullptr;
    std::unique_ptr<RecordingViewer> viewer_;
};
