// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A one-line label that its layout may make narrower than its text: the
// text is then cut at the end with an ellipsis rather than run over its
// neighbours. text() stays the whole text.

#include <QLabel>

class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    // Room for the ellipsis alone.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
