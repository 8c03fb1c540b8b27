// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessObjects.h"

QString logDirectoryName = QStringLiteral("log");

// The resource compiler's output registers the pictures in a static object
// of its own; included here so that it comes after the log directory name
// and goes before it.
#include "qrc_icons.cpp"
