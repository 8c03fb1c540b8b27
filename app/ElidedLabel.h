// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A one-line label that its layout may make narrower than its text: the
// text is then cut at the end with an ellipsis rather than run over its
// neighbours. text() stays the whole text. One kept whole asks its layout
// for room for all of its text, so that the others are cut first.

#include <QLabel>

class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void keepWhole() { keptWhole_ = true; }

    // Room for the ellipsis alone, or for the whole text.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool keptWhole_ = false;
};
