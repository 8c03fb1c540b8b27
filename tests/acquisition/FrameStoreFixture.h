// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame store's tests run each in a fresh working directory of its own.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

#include "FrameStore.h"

class FrameStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    void TearDown() override { QDir::setCurrent(startDir); }

    static QByteArray fileBytes(const QString &name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    const QString startDir = QDir::currentPath();
    QTemporaryDir dir;
    FrameStore store;
    uint32_t frameCount = 0;
};
