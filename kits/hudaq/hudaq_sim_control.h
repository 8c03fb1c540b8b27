// SPDX-License-Identifier: GPL-3.0-or-later
/* Control interface of the simulated card (libhudaq_sim.so), for tests.

   The simulated card exports the five device functions of hudaq.h and, beside
   them, the functions below. A test links libhudaq_sim.so for these and lets
   the program load the same file through HUDAQ_LIBRARY: both then reach the
   same card.

   Every HudaqOpenDevice opens a fresh card with the configuration in the
   environment variable HUDAQ_SIM, a comma-separated key=value list:

     width, height  frame size in pixels (16..65535, 1..65535; default 640x480)
     rate1, rate2   frames per second of channel 1 and 2, up to three decimals,
                    0 to 1000; 0 switches the channel off (default 30 and 25)
     pattern        bars, ramp, checkers, solid or prbs (default bars); prbs
                    fills the frame behind the stamp with PRBS-31 whose seed
                    the stamp carries (kits/stamp/Prbs31.h), without caption
     bandwidth      DMA bandwidth in MB/s, 1..1000000 (default 1000)
     buffer         DMA buffer size in MiB, 1..4095 (default 64); the frame
                    must fit behind the descriptor
     busaddr        the buffer's bus address, hexadecimal, 4-byte aligned
                    (default 280000000)
     fault          faults joined by '+': nocard, noresources, dmainfo,
                    dmahang, dmalate, wrongid, stuckid, resize, lostirq,
                    oversize, smallregion, badhandle, earlywait,
                    spuriouswake, noreopen, stall2, nostop, selfclear, noack,
                    ackboth, dmashort, dmaover, wrongframe, donestuck,
                    tagignored, nocarry, dmadrop, onewaiter, nodual, leakmap
                    (see HUDAQ_SIM_FAULT_* below)
     bitflip        the rate at which a transfer flips the bits it writes
                    behind the stamp, 0 to 0.01, e.g. 1e-6 (default 0)
     resizeevery    frames between size changes of the resize fault (default 30)
     clock          real (default) or manual
     replay         the folder of a recording that quorvel-check --record
                    wrote: channel 1 plays it back, one frame per recorded
                    poll at its recorded time after the start of video (on
                    the manual clock, as the test moves time), with the
                    recorded FRAME_ID, FRAME_FORMAT and pixels; a poll that
                    timed out, had no DMA information or no resources comes
                    with the fault that does so (dmahang, dmainfo,
                    noresources). No frames come after the last. The other
                    keys are the recorded card's, without its faults and
                    clock; keys given beside replay override them.

   An unknown key or a bad value: one line on standard error naming it, and
   HudaqOpenDevice returns 0. The card has number (order) 1; other numbers
   find no card.

   Time. With clock=real the card runs on the steady clock: a card thread
   produces frames at their due times, acts on register writes at the next
   call into the library (a transfer started then completes at its time),
   and notices writes that no call follows within 10 ms. Once a transfer has
   been asked for, the card draws the next frame ahead of its time. With
   clock=manual time stands still until a test moves it
   (hudaqSimAdvance, hudaqSimAdvanceFrames) or, in auto-advance mode, until
   the given number of threads all wait in HudaqWaitForIrq; the time-outs of
   HudaqWaitForIrq are measured on the same clock, so a blocked wait returns
   deterministically. HudaqWaitForIrq returns 1 when an interrupt is raised
   after the call began, or at once when one was raised on this card since
   the calling thread's previous wait returned (a thread reading the status
   while the next frame comes misses nothing); the status already set when
   a thread first waits does not end that wait. Frame n (1, 2, ...) of a channel is due n periods after
   the moment the model saw VIDEO_RUN set; due times never drift. A test of
   code that counts its own time budget around the waits (a transfer's
   1000 ms) makes that code's millisecond clock read hudaqSimNow, so that
   the budget and the waits run on the same clock; with auto-advance such a
   test takes no real time at all.

   Interrupt waits. HudaqWaitForIrq returns 1 when an interrupt is raised
   after the call began, 0 at its time-out, and also 0 at once when the model
   sees video stop on the last running channel (VIDEO_RUN cleared): no
   interrupt can come after that, and a driver ends its waits then, so that
   a program stopping its interrupt thread with the video need not sit out
   the wait's time-out.

   What the model sees. The model sees register memory, not single accesses:
   it looks at the registers whenever the program calls one of the five
   functions, whenever a control function below is called, and (real clock)
   every 10 ms. What it reports is what it found there: a "write" is a
   value that differs from what the register held at the previous look. The
   acknowledge registers (IRQ_ACK, VIDEO_IRQ_ACK) read back as 0 after each
   look, so each acknowledge seen counts once. Where a test must see every
   access and its order, it observes the program's register accessor instead.

   Registers (offsets as in the program's register map):
     VIDEO_CONTROL_A  VIDEO_RUN (0x2) runs channel 1, VIDEO_DUAL_PIXEL (0x200)
                      shows in channel 1's pictures
     VIDEO_CONTROL_B  VIDEO_RUN runs channel 2
     FRAME_FORMAT     width << 16 | height of the frame in FRAME_ID
     FRAME_ID         the frame the card holds: 0 at open, +1 per channel 1
                      frame
     IRQ_STATUS       IRQ_FRAME_CH1 (0x1), IRQ_FRAME_CH2 (0x2),
                      HUDAQ_SIM_IRQ_DMA; write-one-to-clear through IRQ_ACK
     HUDAQ_SIM_VIDEO_IRQ_STATUS  the video unit's frame bits, write-one-to-clear
                      through VIDEO_IRQ_ACK
     IRQ_STATUS_AUX   the number of interrupts delivered so far
     DMA_SETUP        HUDAQ_SIM_DMA_SETUP_FETCH must be set for a start
     IRQ_SETUP        HUDAQ_SIM_IRQ_DMA set: a completion raises an interrupt
     DMA_CONTROL      becoming 5 starts a transfer of the descriptor at
                      DMA_DESC_ADDR_LO/HI; becoming 0 stops it and clears
                      DMA_DONE
     DMA_DONE         1 when the transfer has completed, else 0
     DMA_STATUS       HUDAQ_SIM_DMA_STATUS_* bits, write-one-to-clear

   DMA. At the start the card reads the 32-byte descriptor at the bus address
   in DMA_DESC_ADDR_LO/HI and checks: the descriptor lies inside the buffer
   and is 4-byte aligned, the tag is 0xAD4B0003, and byteCount bytes from the
   64-bit destination destAddrLo/destAddrHi lie inside the buffer (4-byte
   aligned). A descriptor that fails never completes and writes nothing (the
   outcome says why). Otherwise, after byteCount / bandwidth, the card copies
   min(byteCount, frame bytes) of the frame the descriptor's frameId names
   (the newest frame with that identifier the card still remembers, else the
   current one), sets DMA_DONE and raises HUDAQ_SIM_IRQ_DMA.

   Pictures. Pixels are little-endian words 0xA5RRGGBB (the fourth byte is
   HUDAQ_SIM_PIXEL_PAD, never 0; the prbs pattern's payload words are all
   32 bits of its stream), rows packed top first. Each picture shows
   its pattern moving with the frame's sequence number, and a caption with
   the frame identifier (hexadecimal), the channel, the frame's time and the
   dual-pixel state. A frame's pixels are rendered at most once, when a
   transfer first needs them, and are a pure function of its
   HudaqSimFrameInfo: hudaqSimRenderFrame gives the same bytes.

   Stamp (the layout is the frame stamp kit's, kits/stamp). The first
   HUDAQ_SIM_STAMP_WORDS words of the first row carry, for
   i = 0..7, field i in two words:
     word 2i   = 0xC3000000 | i << 16          | (field & 0xFFFF)
     word 2i+1 = 0xC3000000 | (i | 0x80) << 16 | (field >> 16)
   fields: 0 magic HUDAQ_SIM_STAMP_MAGIC, 1 frameId, 2 channel, 3 width,
   4 height, 5 time in ms (low 32 bits), 6 sum, 7 weighted sum. With w[k]
   the frame's words after the stamp (k = 0 for the word right behind it),
   sum = sum of w[k] and weighted sum = sum of (k + 1) * w[k], both modulo
   2^32. Frames at least 20 pixels wide carry fields 8 (flags: 1 dual
   pixel, 2 PRBS payload) and 9 (the PRBS-31 seed) in words 16..19, which
   the sums cover. hudaqSimReadStamp checks all of it, so a test can tell a dropped,
   repeated, torn or corrupted frame without knowing the pattern.

   All functions return a negative value for a handle that is not open. */
#ifndef HUDAQ_SIM_CONTROL_H
#define HUDAQ_SIM_CONTROL_H

#include "hudaq.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Faults, each switched by a bit (HUDAQ_SIM "fault" key or hudaqSimSetFaults). */
#define HUDAQ_SIM_FAULT_NOCARD 0x001u      /* HudaqOpenDevice finds no card (at open only) */
#define HUDAQ_SIM_FAULT_NORESOURCES 0x002u /* HudaqGetDeviceResources returns null */
#define HUDAQ_SIM_FAULT_DMAINFO 0x004u     /* HudaqGetDMAinfo returns -1 */
#define HUDAQ_SIM_FAULT_DMAHANG 0x008u     /* an accepted transfer never completes */
#define HUDAQ_SIM_FAULT_DMALATE 0x010u     /* completes HUDAQ_SIM_DMA_LATE_MS after its start */
#define HUDAQ_SIM_FAULT_WRONGID 0x020u     /* FRAME_ID = 0xFFFF0000 | (sequence & 0xFFFF) */
#define HUDAQ_SIM_FAULT_STUCKID 0x040u     /* FRAME_ID keeps its value while frames come */
#define HUDAQ_SIM_FAULT_RESIZE 0x080u      /* the size halves (at least 16 x 1) in every other
                                              run of resizeevery frames, by sequence number */
#define HUDAQ_SIM_FAULT_LOSTIRQ 0x100u     /* every second interrupt after switching on is lost:
                                              no status bit, no wake-up (DMA_DONE still set) */
#define HUDAQ_SIM_FAULT_OVERSIZE 0x200u    /* FRAME_FORMAT grows until the frame no longer
                                              fits behind the descriptor in the buffer */
/* Faults that each break one rule of the card's contract (quorvel-conformance
   shows a test failing for each). */
#define HUDAQ_SIM_FAULT_SMALLREGION 0x400u    /* region1 is reported one page long */
#define HUDAQ_SIM_FAULT_BADHANDLE 0x800u      /* a wait on a handle not open times out with 0 */
#define HUDAQ_SIM_FAULT_EARLYWAIT 0x1000u     /* waits time out at half their time-out */
#define HUDAQ_SIM_FAULT_SPURIOUSWAKE 0x2000u  /* waits return 1 at a quarter of their time-out
                                                 without an interrupt */
#define HUDAQ_SIM_FAULT_NOREOPEN 0x4000u      /* once a card was closed, no card opens again */
#define HUDAQ_SIM_FAULT_STALL2 0x8000u        /* channel 2's frames raise no interrupt */
#define HUDAQ_SIM_FAULT_NOSTOP 0x10000u       /* channel 2 runs on after the stop word */
#define HUDAQ_SIM_FAULT_SELFCLEAR 0x20000u    /* each interrupt clears the frame bits set before */
#define HUDAQ_SIM_FAULT_NOACK 0x40000u        /* IRQ_ACK clears nothing */
#define HUDAQ_SIM_FAULT_ACKBOTH 0x80000u      /* IRQ_ACK clears both frame bits */
#define HUDAQ_SIM_FAULT_DMASHORT 0x100000u    /* a transfer leaves its last 64 bytes unwritten */
#define HUDAQ_SIM_FAULT_DMAOVER 0x200000u     /* a transfer writes 64 bytes past its count */
#define HUDAQ_SIM_FAULT_WRONGFRAME 0x400000u  /* a transfer fetches the frame before the one named */
#define HUDAQ_SIM_FAULT_DONESTUCK 0x800000u   /* DMA_CONTROL 0 leaves DMA_DONE set */
#define HUDAQ_SIM_FAULT_TAGIGNORED 0x1000000u /* a descriptor with a wrong tag is run */
#define HUDAQ_SIM_FAULT_NOCARRY 0x2000000u    /* the destination's high word is the descriptor's
                                                 own (DMA_DESC_ADDR_HI), without the carry */
#define HUDAQ_SIM_FAULT_DMADROP 0x4000000u    /* every HUDAQ_SIM_DMA_DROP_EVERY-th accepted
                                                 transfer never completes */
#define HUDAQ_SIM_FAULT_ONEWAITER 0x8000000u  /* an interrupt wakes only the first waiter */
#define HUDAQ_SIM_FAULT_NODUAL 0x10000000u    /* VIDEO_DUAL_PIXEL does not reach the pictures */
#define HUDAQ_SIM_FAULT_LEAKMAP 0x20000000u   /* each close leaves HUDAQ_SIM_LEAK_BYTES mapped */

#define HUDAQ_SIM_DMA_DROP_EVERY 250u
#define HUDAQ_SIM_DMA_FAULT_BYTES 64u
#define HUDAQ_SIM_LEAK_BYTES 0x10000u

#define HUDAQ_SIM_DMA_LATE_MS 1500u

/* Registers and bits the model adds to the program's map. */
#define HUDAQ_SIM_VIDEO_IRQ_STATUS 0x0B0u /* region 0 */
#define HUDAQ_SIM_IRQ_DMA 0x4u
#define HUDAQ_SIM_DMA_SETUP_FETCH 0x4u
#define HUDAQ_SIM_DMA_STATUS_BUSY 0x1u
#define HUDAQ_SIM_DMA_STATUS_DONE 0x2u
#define HUDAQ_SIM_DMA_STATUS_ERROR 0x4u

#define HUDAQ_SIM_PIXEL_PAD 0xA5u
#define HUDAQ_SIM_STAMP_WORDS 16u
#define HUDAQ_SIM_STAMP_MAGIC 0x48534D53u

typedef enum HudaqSimPattern {
    HUDAQ_SIM_PATTERN_BARS = 0,
    HUDAQ_SIM_PATTERN_RAMP = 1,
    HUDAQ_SIM_PATTERN_CHECKERS = 2,
    HUDAQ_SIM_PATTERN_SOLID = 3,
    HUDAQ_SIM_PATTERN_PRBS = 4
} HudaqSimPattern;

/* The card looks at its registers now, as at every call of the program's:
   for a test that wrote registers itself and reads the effect at once. */
int hudaqSimSync(HUDAQHANDLE h);

/* ---- clock ---- */

/* Model time in nanoseconds since the card was opened. */
int64_t hudaqSimNow(HUDAQHANDLE h);
/* Manual clock: moves time on by ns, producing every frame, completion and
   time-out due on the way in order. -2 with the real clock. */
int hudaqSimAdvance(HUDAQHANDLE h, uint64_t ns);
/* Manual clock: moves time to the due time of the frames-th next frame of
   channel (1 or 2). -2 with the real clock, -3 when the channel is not
   running or frames is 0. */
int hudaqSimAdvanceFrames(HUDAQHANDLE h, int channel, uint32_t frames);
/* Manual clock: when threads (>= 1) threads wait in HudaqWaitForIrq at once
   and none of them has been answered, time jumps to the next event (a frame,
   a completion, the earliest time-out), again until one of them is answered.
   So a test whose program blocks in waits (a transfer waiting up to 1000 ms,
   an interrupt thread waiting 500 ms) runs through without a clock of its
   own. 0 switches it off. -2 with the real clock. */
int hudaqSimSetAutoAdvance(HUDAQHANDLE h, uint32_t threads);
/* Number of threads now waiting in HudaqWaitForIrq and not yet answered. */
int hudaqSimWaiters(HUDAQHANDLE h);

/* ---- registers ---- */

typedef struct HudaqSimRegisterInfo {
    const char *name; /* as in the program's register map */
    int region;       /* 0 or 1 */
    uint32_t offset;
} HudaqSimRegisterInfo;

/* The model's register table: index 0 .. hudaqSimRegisterCount() - 1; 0 on
   success, -1 past the end. */
int hudaqSimRegisterCount(void);
int hudaqSimRegisterInfo(int index, HudaqSimRegisterInfo *info);

typedef struct HudaqSimRegisterStats {
    uint32_t writes;    /* writes seen since open or the last reset */
    uint32_t lastValue; /* the last value written (0 if none) */
} HudaqSimRegisterStats;

/* -1 for a register not in the table. */
int hudaqSimRegisterStats(HUDAQHANDLE h, int region, uint32_t offset, HudaqSimRegisterStats *stats);
int hudaqSimResetRegisterStats(HUDAQHANDLE h);

/* ---- interrupts and counters ---- */

/* Raises an interrupt with the given IRQ_STATUS bits (frame bits also in
   HUDAQ_SIM_VIDEO_IRQ_STATUS) without producing a frame, e.g. to show that
   bits other than the frame bits are left alone. */
int hudaqSimRaiseIrq(HUDAQHANDLE h, uint32_t bits);

typedef struct HudaqSimCounters {
    uint64_t frames1;        /* channel 1 frames produced */
    uint64_t frames2;        /* channel 2 frames produced */
    uint64_t irqsDelivered;  /* interrupts that set status bits and woke waiters */
    uint64_t irqsLost;       /* interrupts the lostirq fault swallowed */
    uint64_t dmaStarted;     /* descriptors accepted */
    uint64_t dmaCompleted;
    uint64_t dmaRejected;    /* descriptors that failed a check */
    uint64_t dmaAborted;     /* stopped by DMA_CONTROL 0 or a new start */
    uint64_t framesRendered; /* pictures rendered (each frame at most once; on the real clock
                                after the first transfer also frames drawn ahead) */
} HudaqSimCounters;

int hudaqSimGetCounters(HUDAQHANDLE h, HudaqSimCounters *counters);

/* ---- DMA descriptors ---- */

typedef enum HudaqSimDmaOutcome {
    HUDAQ_SIM_DMA_PENDING = 0,
    HUDAQ_SIM_DMA_COMPLETED = 1,
    HUDAQ_SIM_DMA_ABORTED = 2,
    HUDAQ_SIM_DMA_NOT_ENABLED = 3,     /* DMA_SETUP lacked HUDAQ_SIM_DMA_SETUP_FETCH */
    HUDAQ_SIM_DMA_BAD_DESCRIPTOR = 4,  /* descriptor address outside the buffer or unaligned */
    HUDAQ_SIM_DMA_BAD_TAG = 5,
    HUDAQ_SIM_DMA_BAD_DESTINATION = 6  /* destination range outside the buffer or unaligned */
} HudaqSimDmaOutcome;

typedef struct HudaqSimDescriptorRecord {
    uint64_t busAddress; /* where the descriptor was read */
    uint32_t words[8];   /* as read; zero when the address was outside the buffer */
    HudaqSimDmaOutcome outcome;
    int64_t startNs;     /* model time of the start */
    int64_t endNs;       /* of completion or abort; -1 while none */
} HudaqSimDescriptorRecord;

/* Copies the last (at most max, at most 64) descriptors the card read,
   oldest first; returns how many were copied. */
int hudaqSimDescriptors(HUDAQHANDLE h, HudaqSimDescriptorRecord *records, int max);

/* ---- faults ---- */

int hudaqSimSetFaults(HUDAQHANDLE h, uint32_t faults);
/* The faults in force; negative for a bad handle. */
int64_t hudaqSimFaults(HUDAQHANDLE h);

/* ---- pictures ---- */

typedef struct HudaqSimFrameInfo {
    uint32_t frameId;   /* FRAME_ID of the frame */
    uint32_t sequence;  /* the card's frame count: 0 at open, +1 per channel 1 frame */
    uint32_t channel;   /* 1 */
    uint32_t width;
    uint32_t height;
    uint32_t pattern;   /* HudaqSimPattern */
    uint32_t dualPixel; /* VIDEO_DUAL_PIXEL was set in VIDEO_CONTROL_A */
    int64_t timeNs;     /* model time the frame was due */
} HudaqSimFrameInfo;

/* The newest of the last 256 frames with that identifier: 0, or -1 if none. */
int hudaqSimFrameInfo(HUDAQHANDLE h, uint32_t frameId, HudaqSimFrameInfo *info);
/* The frame the card holds now. */
int hudaqSimCurrentFrame(HUDAQHANDLE h, HudaqSimFrameInfo *info);
/* Renders the frame's pixels exactly as the card does into pixels, which
   holds bytes bytes (width * height * 4 needed): 0, or -1 if too small or
   the info is not a valid frame. Needs no card. */
int hudaqSimRenderFrame(const HudaqSimFrameInfo *info, void *pixels, size_t bytes);

typedef enum HudaqSimStampCheck {
    HUDAQ_SIM_STAMP_OK = 0,
    HUDAQ_SIM_STAMP_MISSING = 1, /* no stamp words, or a wrong magic */
    HUDAQ_SIM_STAMP_WRONG_SIZE = 2, /* the stamp's size is not the one given */
    HUDAQ_SIM_STAMP_CORRUPT = 3     /* the sums do not match the pixels */
} HudaqSimStampCheck;

typedef struct HudaqSimStamp {
    uint32_t frameId;
    uint32_t channel;
    uint32_t width;
    uint32_t height;
    uint32_t timeMs;
} HudaqSimStamp;

/* Reads and checks the stamp of a width x height frame; fills stamp from
   the stamp words whenever they are present. */
HudaqSimStampCheck hudaqSimReadStamp(const void *pixels, uint32_t width, uint32_t height,
                                     HudaqSimStamp *stamp);

#ifdef __cplusplus
}
#endif

#endif
