// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window offers around its picture: the "View" menu with the zoom
// (fit, 100 %, zoom in and out, also on the keyboard, "Freeze", which holds
// the picture on display while video goes on, and "Picture figures", which
// opens the histogram and region figures window) before the Help menu,
// "Save picture..." in
// the Command menu, and in the status bar, beside the frame counts, the
// pixel under the mouse and the scale. The zoom chosen lasts while the
// program runs and is written nowhere. The menus keep their English names
// in every language, as the form's do; the dialogs, messages and status-bar
// read-outs follow the language.

#include <QObject>

class FiguresWindow;
class ElidedLabel;
class PictureView;
class QAction;
class QEvent;
class QMainWindow;
class QMenu;
class QPoint;

class PictureMenus : public QObject {
    Q_OBJECT

public:
    // Adds the View menu to the window's menu bar before the menu
    // beforeMenu, "Save picture..." to fileMenu before its entry before, and
    // the read-outs to the status bar.
    void addTo(QMainWindow *window, PictureView *view, QMenu *fileMenu, QAction *before, QMenu *beforeMenu);

    // Whether the picture on display is held: new frames are then not shown.
    bool frozen() const;
    // The picture figures window, once it has been opened.
    FiguresWindow *figuresWindow() const { return figures_; }

signals:
    // Freeze was turned on (the label then shows a copy of its picture of
    // its own) or off (the window is to show its latest frame again).
    void frozenChanged(bool frozen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *addAction(QMenu *menu, const char *name, QList<QKeySequence> keys);
    void setMenuTexts();
    void showScale();
    void showPixel(QPoint pixel);
    void freeze(bool on);
    void openFigures();
    void savePicture();

    QMainWindow *window_ = nullptr;
    PictureView *view_ = nullptr;
    QMenu *viewMenu_ = nullptr;
    QAction *fit_ = nullptr;
    QAction *actualSize_ = nullptr;
    QAction *zoomIn_ = nullptr;
    QAction *zoomOut_ = nullptr;
    QAction *save_ = nullptr;
    QAction *freeze_ = nullptr;
    QAction *figuresEntry_ = nullptr;
    FiguresWindow *figures_ = nullptr;  // a child of the main window
    ElidedLabel *frozen_ = nullptr;
    ElidedLabel *pixel_ = nullptr;
    ElidedLabel *scale_ = nullptr;
};
