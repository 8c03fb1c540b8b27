#pragma once
// The program's main window: owner of the card handle, both timers, the
// displayed picture and the interrupt thread.

#include <QMainWindow>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

#include "acquisition/FrameStore.h"
#include "acquisition/InterruptThread.h"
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
    // What the interrupt thread shares with the window; the thread co-owns
    // it, so that it outlives the window should the thread have to be left
    // running at the end. device, stopIrqThread and the counters live here.
    const std::shared_ptr<IrqShared> irqShared =
        std::make_shared<IrqShared>([this] { emit Frame0ready(); }, [this] { emit Frame1ready(); });
    std::atomic<HUDAQHANDLE> &device = irqShared->device;
    std::unique_ptr<QImage> image;  // the picture on display
    // The next frame is copied into this one, which then becomes image.
    std::unique_ptr<QImage> spareImage;
    uint32_t lastFrameId = UINT32_MAX;
    uint32_t frameCount = 0;  // number of the next stored frame file
    FrameStore frameStore;    // writes the frames while "Store bitmaps" is checked
    IrqThread irqThread;
    std::atomic<bool> &stopIrqThread = irqShared->stopIrqThread;
    std::atomic<uint32_t> &frame0Count = irqShared->frame0Count;
    std::atomic<uint32_t> &frame1Count = irqShared->frame1Count;
    uint32_t lastFrame0Count = 0;
    uint32_t lastFrame1Count = 0;
};
