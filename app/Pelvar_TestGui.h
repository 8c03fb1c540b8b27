#pragma once
// The program's main window: owner of the card handle, both timers, the
// displayed picture and the interrupt thread.

#include <QMainWindow>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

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
    // opened is one error line in the log naming the path as given.
    void checkConfigurationFile(const QString &path);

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
    std::unique_ptr<Ui::QuorvelWindow> ui;
    QTimer *frameTimer = nullptr;   // frame polling; closing asks while it runs
    QTimer *statusTimer = nullptr;  // status-bar refresh
    bool busy = false;              // re-entrancy guard of polling
    std::atomic<HUDAQHANDLE> device{0};
    std::unique_ptr<QImage> image;  // the picture on display
    uint32_t lastFrameId = UINT32_MAX;
    uint32_t frameCount = 0;  // number of the next stored frame file
    std::thread irqThread;
    std::atomic<bool> stopIrqThread{false};
    std::atomic<uint32_t> frame0Count{0};
    std::atomic<uint32_t> frame1Count{0};
    uint32_t lastFrame0Count = 0;
    uint32_t lastFrame1Count = 0;
};
