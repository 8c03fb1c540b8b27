/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once
/* The environment variable that names the device library to load instead of
   the vendor's: read by the programs, set by the simulated card's launcher
   on Windows. A macro, so that the launcher can make a wide string of it. */
#define HUDAQ_LIBRARY_VARIABLE "HUDAQ_LIBRARY"
