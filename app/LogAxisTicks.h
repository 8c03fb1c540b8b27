// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a logarithmic axis puts its numbered ticks: at 1, 2, ..., 9 times a
// power of ten over a narrow range, at 1, 2 and 5 over a few decades, at the
// powers of ten over a wide one; and at evenly spaced round numbers when the
// range lies between two such ticks, so that every range shows numbers.

#include <QList>

QList<double> logAxisTicks(double lower, double upper);
