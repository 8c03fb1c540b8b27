// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's main window: owner of both timers, the displayed pictures
// and the acquisition engine, which holds the card handle and the
// interrupt thread.

#include <QMainWindow>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

#include "DeliveryReadout.h"
#include "ImagePictures.h"
#include "PictureMenus.h"
#include "RecordingMenu.h"
#include "StatisticsMenu.h"
#include "StoreFailureNotice.h"
#include "acquisition/Acquisition.h"
#include "kits/hudaq/hudaq.h"

class QCloseEvent;
class QImage;
class QKeyEvent;
class QTimer;

namespace Ui {
class QuorvelWindow;
}

class Pelvar_TestGui : public QMainWindow {
    Q_OBJECT

public:
    explicit Pelvar_TestGui(QWidget *parent = nullptr);
    ~Pelvar_TestGui() override;

    // Opens the file for reading and closes it again; a file that cannot be
    // opened, or that is not a regular file, is one error line in the log
    // naming the path as given. Never blocks.
    void checkConfigurationFile(const QString &path);
    // The same for the file named by fileName's bytes, shown as path.
    void checkConfigurationFile(const QString &path, const QByteArray &fileName);

    // The open card, 0 for none.
    HUDAQHANDLE cardHandle() const { return device; }
    // The engine, for the statistics' readers.
    const Acquisition &engine() const { return acquisition; }

signals:
    void Frame0ready();
    void Frame1ready();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void slotAttach();
    void slotDetach();
    void slotTriggered_About();
    void slotConfiguration();
    void slotTriggered_UMA();
    void slotTriggered_SelfCheck();
    void slotStop();
    void slotStart();
    void slotLogMsgAdded(QString MSG);
    void slotGetFrame();
    void slotConnectStage2();
    void slotStatusBar();
    void slotClearLog();
    void slotExit();

private:
    // Asks whether the frame polling under way is to be aborted; true for Yes.
    bool confirmAbortPolling();

    std::unique_ptr<Ui::QuorvelWindow> ui;
    QTimer *frameTimer = nullptr;   // frame polling; closing asks while it runs
    QTimer *statusTimer = nullptr;  // status-bar refresh
    bool busy = false;              // re-entrancy guard of polling
    ImagePictures pictures;         // what the engine copies frames into
    std::unique_ptr<QImage> &image = pictures.image;  // the picture on display
    // The card, the interrupt thread and the frame poll; its callbacks are
    // the window's two signals, emitted on the interrupt thread.
    Acquisition acquisition{[this] { emit Frame0ready(); }, [this] { emit Frame1ready(); }, &pictures};
    std::atomic<HUDAQHANDLE> &device = acquisition.device;
    uint32_t &lastFrameId = acquisition.lastFrameId;
    uint32_t &frameCount = acquisition.frameCount;  // number of the next stored frame file
    std::atomic<bool> &stopIrqThread = acquisition.stopIrqThread;
    std::atomic<uint32_t> &frame0Count = acquisition.frame0Count;
    std::atomic<uint32_t> &frame1Count = acquisition.frame1Count;
    uint32_t lastFrame0Count = 0;
    uint32_t lastFrame1Count = 0;
    // What the window did with the frames: fetched and shown, since it was
    // made, and the pictures shown before the run began.
    DeliveryReadout deliveryReadout;
    DeliveryReadout::Totals delivered;
    uint64_t shownBeforeRun = 0;
    // After the engine, so that the statistics window goes before it.
    StatisticsMenu statisticsMenu{acquisition.statistics()};
    PictureMenus pictureMenus;
    RecordingMenu recordingMenu;
    std::unique_ptr<StoreFailureNotice> storeFailure;  // made with the status bar
};
