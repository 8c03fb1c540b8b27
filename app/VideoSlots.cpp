// The main window's video slots: starting and stopping video on the card,
// frame polling and the status-bar read-out. The work itself is done by the
// acquisition code; the slots hold the window's state and its widgets.

#include "Pelvar_TestGui.h"

#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>

#include <chrono>

#include "acquisition/CardAccess.h"
#include "acquisition/FramePoll.h"
#include "acquisition/FrameRates.h"
#include "acquisition/GrabberSequences.h"
#include "crash/AlternateSignalStack.h"
#include "logging/LogMessage.h"
#include "ui_QuorvelWindow.h"

namespace {

constexpr int FramePollIntervalMs = 33;
// How long a start looks whether an earlier interrupt thread has ended.
constexpr std::chrono::milliseconds IrqThreadEndCheck{1};

}  // namespace

void Pelvar_TestGui::slotStart()
{
    if (frameTimer)
        frameTimer->stop();

    if (device == 0) {
        device = openCard();
        if (device == 0) {
            QMessageBox::critical(this, QStringLiteral("F demo"), tr("No HUDAQ device found."), QMessageBox::Ok,
                                  QMessageBox::NoButton);
            return;
        }
    }
    // Without register regions the words are skipped; polling still starts.
    writeVideoControlWord(device, videoStartWord(ui->MNU_DualPixel->isChecked()));

    if (frameTimer) {
        lastFrameId = UINT32_MAX;
        // One connection, however often video is started.
        connect(frameTimer, SIGNAL(timeout()), this, SLOT(slotGetFrame()), Qt::UniqueConnection);
        frameTimer->setInterval(FramePollIntervalMs);
        frameTimer->start();
    }
    if (statusTimer)
        statusTimer->start();

    if (irqThread.isSet())
        irqThread.waitFor(IrqThreadEndCheck);
    if (!irqThread.isSet()) {
        stopIrqThread = false;
        // A stack overflow there is reported like one on the GUI thread.
        irqThread.start(irqShared, [] { installAlternateSignalStack(); });
    }
}

void Pelvar_TestGui::slotAttach()
{
    slotStart();
}

void Pelvar_TestGui::slotStop()
{
    LogMessage(tr("slotStop clicked.").toLocal8Bit().constData(), Info).send();
    if (frameTimer && frameTimer->isActive())
        frameTimer->stop();
    if (statusTimer && statusTimer->isActive())
        statusTimer->stop();
    if (device != 0)
        writeVideoControlWord(device, videoStopWord(ui->MNU_DualPixel->isChecked()));
}

void Pelvar_TestGui::slotDetach()
{
    LogMessage(tr("slotDetach clicked.").toLocal8Bit().constData(), Info).send();
    if (frameTimer && frameTimer->isActive()) {
        if (!confirmAbortPolling())
            return;
        frameTimer->stop();
    }
    if (statusTimer && statusTimer->isActive())
        statusTimer->stop();
}

void Pelvar_TestGui::slotConnectStage2()
{
    if (busy)
        return;
    busy = true;
    if (frameTimer) {
        frameTimer->stop();
        // Every connection of the signal, whatever its receiver.
        frameTimer->disconnect(SIGNAL(timeout()));
    }
    if (statusTimer)
        statusTimer->start();
    busy = false;
}

void Pelvar_TestGui::slotGetFrame()
{
    if (device == 0 || busy)
        return;
    busy = true;
    const PolledFrame frame = pollFrame(device, lastFrameId, frameCount, image, spareImage);
    if (frame.pixels && frameTimer && frameTimer->isActive())
        ui->Lbl_Image->setPixmap(QPixmap::fromImage(*image));
    // Also after a failed transfer: the file then holds the header alone.
    if (frame.toStore && ui->Mnu_StoreBitmaps->isChecked())
        frameStore.storeFrame(frameCount, frame.size.width, frame.size.height, frame.pixels);
    busy = false;
}

void Pelvar_TestGui::slotStatusBar()
{
    // One snapshot of each counter, for the text and for the next rate.
    const uint32_t count0 = frame0Count.load(std::memory_order_relaxed);
    const uint32_t count1 = frame1Count.load(std::memory_order_relaxed);
    ui->statusbar->showMessage(frameRateText(count0, lastFrame0Count, count1, lastFrame1Count), 0);
    lastFrame0Count = count0;
    lastFrame1Count = count1;
}
