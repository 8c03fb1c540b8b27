// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line: "--config" or "-c" with a file name, "-L" with a locale
// name, "--version". Options match whole arguments, byte for byte; a value
// an option takes is not looked at as an option itself.

#include <QString>

class Pelvar_TestGui;

// Logs every argument it looks at, hands configuration files to the window,
// replaces localeName for "-L" and shows the About dialog over the window
// for "--version".
void processCommandLine(int argc, char **argv, Pelvar_TestGui &window, QString &localeName);
