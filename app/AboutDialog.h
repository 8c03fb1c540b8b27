// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About dialog: product, maker, version, build number and Qt versions.

#include <QDialog>

#include <memory>

namespace Ui {
class AboutDialog;
}

class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent);
    ~AboutDialog() override;

private slots:
    void slotClicked_close();

private:
    std::unique_ptr<Ui::AboutDialog> ui;
};

// Builds the dialog over parent, runs it modally and deletes it; the result
// is not used.
void runAboutDialog(QWidget *parent);
