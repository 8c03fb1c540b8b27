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

#include "MenuActions.h"
#include "PictureView.h"
#include "PixelReadout.h"
#include "SavePicture.h"
#include "ZoomSteps.h"

namespace {

constexpr double Percent = 100.0;
// Enough for 12.5 % and for a fitted scale such as 53.33 %.
constexpr int ScaleDigits = 4;

}  // namespace

void PictureMenus::addTo(QMainWindow *window, PictureView *view, QMenu *fileMenu, QAction *before,
                         QMenu *beforeMenu)
{
    window_ = window;
    view_ = view;

    save_ = new QAction(window);
    save_->setObjectName(QStringLiteral("Mnu_SavePicture"));
    save_->setShortcut(QKeySequence::Save);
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
    window->menuBar()->insertAction(beforeMenu->menuAction(), viewMenu_->menuAction());
    connect(fit_, &QAction::triggered, view, &PictureView::fitToWindow);
    connect(actualSize_, &QAction::triggered, view, [view] { view->setScale(1.0); });
    connect(zoomIn_, &QAction::triggered, view, [view] { view->setScale(zoom::stepIn(view->scale())); });
    connect(zoomOut_, &QAction::triggered, view, [view] { view->setScale(zoom::stepOut(view->scale())); });

    pixel_ = new QLabel(window->statusBar());
    pixel_->setObjectName(QStringLiteral("Lbl_PixelReadout"));
    scale_ = new QLabel(window->statusBar());
    scale_->setObjectName(QStringLiteral("Lbl_Scale"));
    window->statusBar()->addPermanentWidget(pixel_);
    window->statusBar()->addPermanentWidget(scale_);
    connect(view, &PictureView::scaleChanged, this, &PictureMenus::showScale);
    connect(view, &PictureView::pointedAt, this, &PictureMenus::showPixel);
    connect(view, &PictureView::pointerLeft, pixel_, &QLabel::clear);

    setTexts();
    window->installEventFilter(this);
}

bool PictureMenus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_ && event->type() == QEvent::LanguageChange)
        setTexts();
    return QObject::eventFilter(watched, event);
}

QAction *PictureMenus::addAction(QMenu *menu, const char *name, QList<QKeySequence> keys)
{
    return addNamedAction(window_, menu, name, keys);
}

void PictureMenus::setTexts()
{
    save_->setText(tr("Save picture\u2026"));
    viewMenu_->setTitle(tr("View"));
    fit_->setText(tr("Fit to window"));
    actualSize_->setText(tr("100 %"));
    zoomIn_->setText(tr("Zoom in"));
    zoomOut_->setText(tr("Zoom out"));
    showScale();
}

void PictureMenus::showScale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString percent = locale.toString(view_->scale() * Percent, 'g', ScaleDigits);
    scale_->setText(view_->fitting() ? tr("Fit: %1 %").arg(percent) : tr("%1 %").arg(percent));
}

void PictureMenus::showPixel(QPoint pixel)
{
    pixel_->setText(pixelReadout(view_->picture(), pixel));
}

void PictureMenus::savePicture()
{
    // The frame on display now; video goes on while the name is chosen.
    const QImage picture = view_->picture();
    const QString chosen = QFileDialog::getSaveFileName(window_, tr("Save picture"), QString(),
                                                        tr("PNG pictures (*.png);;BMP pictures (*.bmp)"));
    if (chosen.isEmpty())
        return;
    const QString fileName = pictureFileName(chosen);
    const QString failure = writePictureFile(picture, fileName);
    if (!failure.isEmpty())
        QMessageBox::warning(window_, tr("Save picture"),
                             tr("The picture cannot be written to %1: %2.").arg(QDir::toNativeSeparators(fileName),
                                                                                failure));
}
