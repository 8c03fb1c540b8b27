// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureMenus.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>

#include "ElidedLabel.h"
#include "FiguresWindow.h"
#include "ImagePictures.h"
#include "MenuActions.h"
#include "PictureView.h"
#include "PixelReadout.h"
#include "SavePicture.h"
#include "ZoomSteps.h"

namespace {

// Puts menu entries and status-bar read-outs around a picture view and keeps them in step with it.
// addTo builds and connects everything and has to run first, since frozen() and the rest use
// pointers that are null until then. From there the entries act on the view, and the view's
// signals come back to refresh the scale and the pixel under the mouse. Holding the picture gives
// the view a copy and announces it, leaving the window to hold back new frames.
constexpr double Percent = 100.0;
// Enough for 12.5 % and for a fitted scale such as 53.33 %.
constexpr int ScaleDigits = 4;

}  // namespace

// The read-outs are made before the view's signals are connected to them, and the texts are set
// once every entry exists. A second call would add everything again.
void PictureMenus::addTo(QMainWindow *window, PictureView *view, QMenu *fileMenu, QAction *before,
                         QMenu *beforeMenu)
{
    window_ = window;
    view_ = view;

    save_ = new QAction(window);
    save_->setObjectName(QStringLiteral("Mnu_SavePicture"));
    // Ctrl+S stays unused, as the window's own scenario entry leaves it.
    save_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    fileMenu->insertAction(before, save_);
    connect(save_, &QAction::triggered, this, &PictureMenus::savePicture);

    viewMenu_ = new QMenu(window->menuBar());
    viewMenu_->setObjectName(QStringLiteral("menuView"));
    fit_ = addAction(viewMenu_, "Mnu_FitToWindow", {QKeySequence(Qt::CTRL | Qt::Key_0)});
    actualSize_ = addAction(viewMenu_, "Mnu_ActualSize", {QKeySequence(Qt::CTRL | Qt::Key_1)});
    // Ctrl+= is Ctrl++ without the shift key on many keyboards.
    zoomIn_ = addAction(viewMenu_, "Mnu_ZoomIn",
                        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    zoomOut_ = addAction(viewMenu_, "Mnu_ZoomOut", {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    freeze_ = addAction(viewMenu_, "Mnu_Freeze", {QKeySequence(Qt::Key_Space)});
    freeze_->setCheckable(true);
    figuresEntry_ = addAction(viewMenu_, "Mnu_PictureFigures", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H)});
    window->menuBar()->insertAction(beforeMenu->menuAction(), viewMenu_->menuAction());
    connect(fit_, &QAction::triggered, view, &PictureView::fitToWindow);
    connect(actualSize_, &QAction::triggered, view, [view] { view->setScale(1.0); });
    // The step starts from the scale at the moment of the choice. While fitting, that is the
    // fitted scale, say 53.33 %, and setScale then ends the fitting.
    connect(zoomIn_, &QAction::triggered, view, [view] { view->setScale(zoom::stepIn(view->scale())); });
    connect(zoomOut_, &QAction::triggered, view, [view] { view->setScale(zoom::stepOut(view->scale())); });
    // Unlike triggered, toggled also fires when code changes the check mark, so the hold follows
    // it either way.
    connect(freeze_, &QAction::toggled, this, &PictureMenus::freeze);
    connect(figuresEntry_, &QAction::triggered, this, &PictureMenus::openFigures);

    frozen_ = new ElidedLabel(window->statusBar());
    frozen_->setObjectName(QStringLiteral("Lbl_Frozen"));
    frozen_->keepWhole();
    // Hidden before it is added, because the status bar shows a new widget that was not hidden
    // explicitly.
    frozen_->hide();
    window->statusBar()->addPermanentWidget(frozen_);
    pixel_ = new ElidedLabel(window->statusBar());
    pixel_->setObjectName(QStringLiteral("Lbl_PixelReadout"));
    scale_ = new ElidedLabel(window->statusBar());
    scale_->setObjectName(QStringLiteral("Lbl_Scale"));
    scale_->keepWhole();
    window->statusBar()->addPermanentWidget(pixel_);
    window->statusBar()->addPermanentWidget(scale_);
    connect(view, &PictureView::scaleChanged, this, &PictureMenus::showScale);
    connect(view, &PictureView::pointedAt, this, &PictureMenus::showPixel);
    connect(view, &PictureView::pointerLeft, pixel_, &QLabel::clear);

    setMenuTexts();
    showScale();
    frozen_->setText(tr("Picture held"));
    window->installEventFilter(this);
}

bool PictureMenus::eventFilter(QObject *watched, QEvent *event)
{
    // The status bar's read-outs follow the language.
    if (watched == window_ && event->type() == QEvent::LanguageChange) {
        showScale();
        frozen_->setText(tr("Picture held"));
    }
    return QObject::eventFilter(watched, event);
}

QAction *PictureMenus::addAction(QMenu *menu, const char *name, QList<QKeySequence> keys)
{
    return addNamedAction(window_, menu, name, keys);
}

void PictureMenus::setMenuTexts()
{
    // English in every language, like the form's menus.
    save_->setText(QStringLiteral("Save picture\u2026"));
    viewMenu_->setTitle(QStringLiteral("View"));
    fit_->setText(QStringLiteral("Fit to window"));
    actualSize_->setText(QStringLiteral("100 %"));
    zoomIn_->setText(QStringLiteral("Zoom in"));
    zoomOut_->setText(QStringLiteral("Zoom out"));
    freeze_->setText(QStringLiteral("Freeze"));
    figuresEntry_->setText(QStringLiteral("Picture figures"));
}

void PictureMenus::showScale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // With four significant digits 0.125 gives 12.5 and 8/15 gives 53.33, the decimal sign
    // following the locale. Without group separators a scale of 10 reads 1000, not 1,000.
    const QString percent = locale.toString(view_->scale() * Percent, 'g', ScaleDigits);
    scale_->setText(view_->fitting() ? tr("Fit: %1 %").arg(percent) : tr("%1 %").arg(percent));
}

bool PictureMenus::frozen() const
{
    return freeze_->isChecked();
}

// Runs after the check mark has changed, so frozen() already agrees with on for whoever receives
// frozenChanged. Turning off puts no picture back here; the window does that on the signal.
void PictureMenus::freeze(bool on)
{
    // The frames go on into the window's pictures: the label keeps a copy.
    if (on)
        view_->setPicture(copyInto(view_->picture(), view_->pictureMemory()));
    frozen_->setVisible(on);
    emit frozenChanged(on);
}

void PictureMenus::openFigures()
{
    // Made at the first choice, in the language of that time.
    if (!figures_)
        figures_ = new FiguresWindow(*view_, window_);
    figures_->show();
    figures_->raise();
    figures_->activateWindow();
}

// While the picture is held, the values come from the held copy. The view reports a resting
// pointer again at each new picture, which keeps them current.
void PictureMenus::showPixel(QPoint pixel)
{
    pixel_->setText(pixelReadout(view_->picture(), pixel));
}

// The picture is taken before the dialog opens, because the dialog runs an event loop of its own
// in which new frames can replace the view's picture.
void PictureMenus::savePicture()
{
    // The frame on display now; video goes on while the name is chosen.
    const QImage picture = view_->picture();
    const QString chosen = QFileDialog::getSaveFileName(window_, tr("Save picture"), QString(),
                                                        tr("PNG pictures (*.png);;BMP pictures (*.bmp)"));
    if (chosen.isEmpty())
        return;
    const QString fileName = pictureFileName(chosen);
    // An empty result means success; otherwise it is the reason shown in the warning, beside the
    // name used for writing rather than the one chosen.
    const QString failure = writePictureFile(picture, fileName);
    if (!failure.isEmpty())
        QMessageBox::warning(window_, tr("Save picture"),
                             tr("The picture cannot be written to %1: %2.").arg(QDir::toNativeSeparators(fileName),
                                                                                failure));
}
