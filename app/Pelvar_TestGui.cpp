// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pelvar_TestGui.h"

#include <QCloseEvent>
#include <QImage>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>

#include "AboutDialog.h"
#include "Winsock.h"
#include "logging/LogFile.h"
#include "logging/LogMessage.h"
#include "logging/TgtQt.h"
#include "ui_QuorvelWindow.h"

namespace {

// Builds the main window and takes it down again. The constructor sets up widgets and menus, puts
// a test picture on display, gives two timers their intervals without starting them, and leaves
// the self-check to a single shot from the event loop. A running frame timer means that polling is
// under way: closeEvent asks before stopping it, and slotExit takes the same path through close().
// The destructor removes the timers and pictures before it ends the acquisition engine.
constexpr int StartupImageWidth = 512;
constexpr int StartupImageHeight = 400;
constexpr int NoiseSquareSize = 256;
constexpr int StatusIntervalMs = 1000;
constexpr int FrameIntervalMs = 100;
constexpr int SelfCheckDelayMs = 500;

}  // namespace

Pelvar_TestGui::Pelvar_TestGui(QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::QuorvelWindow>())
{
    ui->setupUi(this);
    deliveryReadout.addTo(ui->statusbar);
    statisticsMenu.addTo(this);
    statisticsMenu.setShownFrames([this] { return ui->Lbl_Image->picturesShown() - shownBeforeRun; });
    storeFailure = std::make_unique<StoreFailureNotice>(ui->statusbar);
    pictureMenus.addTo(this, ui->Lbl_Image, ui->menuScenario, ui->Mnu_Exit, ui->menuHelp);
    // Let go, the picture is the latest frame again.
    connect(&pictureMenus, &PictureMenus::frozenChanged, this, [this](bool frozen) {
        if (!frozen && image)
            ui->Lbl_Image->setPicture(*image);
    });
    recordingMenu.addTo(this, ui->menuScenario, ui->Mnu_Exit);

    // Frames, and the start-up picture, where the label shows them from.
    pictures.memory = &ui->Lbl_Image->pictureMemory();
    image = std::make_unique<QImage>(pictures.memory->make(QSize(StartupImageWidth, StartupImageHeight)));
    // Outside the noise square the picture would otherwise show whatever the
    // allocator left there.
    image->fill(Qt::black);
    // The generator is never seeded, so the square is the same at every start.
    for (int x = 0; x < NoiseSquareSize; ++x) {
        for (int y = 0; y < NoiseSquareSize; ++y) {
            const int blue = std::rand() % 256;
            const int green = std::rand() % 256;
            const int red = std::rand() % 256;
            image->setPixel(x, y, qRgba(red, green, blue, 255));
        }
    }
    ui->Lbl_Image->setPicture(*image);
    ui->Lbl_Image->setVisible(true);
    ui->Tbr_main->setVisible(false);
    update();

    statusTimer = new QTimer(this);
    statusTimer->setObjectName(QStringLiteral("statusTimer"));
    connect(statusTimer, SIGNAL(timeout()), this, SLOT(slotStatusBar()));
    statusTimer->setInterval(StatusIntervalMs);

    frameTimer = new QTimer(this);
    frameTimer->setObjectName(QStringLiteral("frameTimer"));
    connect(frameTimer, SIGNAL(timeout()), this, SLOT(slotGetFrame()));
    frameTimer->setInterval(FrameIntervalMs);

    if (!connect(&qtTarget, SIGNAL(logMsgAdded(QString)), this, SLOT(slotLogMsgAdded(QString))))
        LogMessage(tr("Cannot connect to logger slot.").toLocal8Bit().constData(), Fatal).send();

    QTimer::singleShot(SelfCheckDelayMs, this, SLOT(slotTriggered_SelfCheck()));

    setWindowTitle(QStringLiteral("Pelvar Test GUI Pelvar Test GUI"));

    winsockStartup();
}

Pelvar_TestGui::~Pelvar_TestGui()
{
    stopIrqThread = true;

    delete frameTimer;
    frameTimer = nullptr;
    delete statusTimer;
    statusTimer = nullptr;
    image.reset();
    pictures.spare.reset();

    // The run's summary, the interrupt thread ended, then the card closed.
    if (!acquisition.end().allEnded) {
        // A thread left inside the device library may come back and use
        // what the rest of the teardown frees: the log is written out and
        // the process ends here.
        mainLogFile.flushAsAtEnd();
        std::_Exit(EXIT_FAILURE);
    }

    ui.reset();
}

void Pelvar_TestGui::keyPressEvent(QKeyEvent *)
{
}

void Pelvar_TestGui::closeEvent(QCloseEvent *event)
{
    if (frameTimer && frameTimer->isActive()) {
        if (!confirmAbortPolling()) {
            // The window stays open and polling goes on untouched.
            event->ignore();
            return;
        }
        frameTimer->stop();
    }
    if (statusTimer && statusTimer->isActive())
        statusTimer->stop();
    event->accept();
}

bool Pelvar_TestGui::confirmAbortPolling()
{
    // The box runs its own event loop, so the frame timer keeps firing until the answer comes.
    // Escape counts as No.
    return QMessageBox::question(this, tr("Confirmation"),
                                 tr("Previous connection job was not finished.\nWould you like to abort it now?"),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void Pelvar_TestGui::slotTriggered_About()
{
    runAboutDialog(this);
}

void Pelvar_TestGui::slotLogMsgAdded(QString)
{
}

void Pelvar_TestGui::slotClearLog()
{
}

void Pelvar_TestGui::slotExit()
{
    close();
}
