// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreFailureNotice.h"

#include <QStatusBar>

// Keeps one red label in the status bar, shown while the last reported failure text is non-empty;
// bar must not be null, as it is called here.
StoreFailureNotice::StoreFailureNotice(QStatusBar *bar) : label_(new QLabel(bar))
{
    label_->setObjectName(QStringLiteral("Lbl_StoreFailure"));
    label_->setStyleSheet(QStringLiteral("color: #c00000"));
    label_->hide();
    bar->addPermanentWidget(label_);
}

void StoreFailureNotice::update(const std::string &failure)
{
    if (failure.empty()) {
        label_->hide();
        label_->clear();
        return;
    }
    // Set once per run of failures, not at every frame.
    const QString text = QString::fromUtf8(failure.c_str());
    // isHidden reads the label's own flag; isVisible would also be false while the window is not
    // shown.
    if (label_->text() == text && !label_->isHidden())
        return;
    label_->setText(text);
    label_->show();
}
