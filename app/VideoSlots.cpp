// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's video slots: starting and stopping video on the card,
// frame polling and the status-bar read-out. The work itself is done by the
// acquisition engine; the slots hold the window's timers and its widgets.

#include "Pelvar_TestGui.h"

#include <QImage>
#include <QMessageBox>
#include <QTimer>

#include "FrameRates.h"
#include "acquisition/GrabberSequences.h"
#include "crash/AlternateSignalStack.h"
#include "logging/LogMessage.h"
#include "ui_QuorvelWindow.h"

namespace {

constexpr int FramePollIntervalMs = 33;

}  // namespace

void Pelvar_TestGui::slotStart()
{
    if (frameTimer)
        frameTimer->stop();

    if (!acquisition.ensureCard()) {
        QMessageBox::critical(this, QStringLiteral("F demo"), tr("No HUDAQ device found."), QMessageBox::Ok,
                              QMessageBox::NoButton);
        return;
    }
    // Without register regions the words are skipped; polling still starts.
    acquisition.writeVideoControl(videoStartWord(ui->MNU_DualPixel->isChecked()));

    // Also sets lastFrameId to -1.
    acquisition.beginRun();
    shownBeforeRun = ui->Lbl_Image->picturesShown();
    delivered.shown = shownBeforeRun;
    deliveryReadout.beginRun(delivered);
    if (frameTimer) {
        // One connection, however often video is started.
        connect(frameTimer, SIGNAL(timeout()), this, SLOT(slotGetFrame()), Qt::UniqueConnection);
        frameTimer->setInterval(FramePollIntervalMs);
        frameTimer->start();
    }
    if (statusTimer)
        statusTimer->start();

    // A stack overflow there is reported like one on the GUI thread.
    acquisition.startInterruptThread([] { installAlternateSignalStack(); });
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
    acquisition.writeVideoControl(videoStopWord(ui->MNU_DualPixel->isChecked()));
    acquisition.endRun();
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
    const PolledFrame frame = acquisition.pollFrame();
    if (frame.pixels)
        ++delivered.fetched;
    // A held picture stays; fetching, statistics and storing go on.
    if (frame.pixels && frameTimer && frameTimer->isActive() && !pictureMenus.frozen())
        ui->Lbl_Image->setPicture(*image);
    // Also after a failed transfer: the file then holds the header alone.
    if (frame.toStore && ui->Mnu_StoreBitmaps->isChecked()) {
        acquisition.storeFrame(frame);
        storeFailure->update(acquisition.frameStore.failure());
    }
    busy = false;
}

void Pelvar_TestGui::slotStatusBar()
{
    // One snapshot of each counter, for the text and for the next rate.
    const uint32_t count0 = frame0Count.load(std::memory_order_relaxed);
    const uint32_t count1 = frame1Count.load(std::memory_order_relaxed);
    delivered.shown = ui->Lbl_Image->picturesShown();
    deliveryReadout.show(frameRateText(count0, lastFrame0Count, count1, lastFrame1Count), count0 - lastFrame0Count,
                         delivered, image ? image->size() : QSize());
    lastFrame0Count = count0;
    lastFrame1Count = count1;
}
