// SPDX-License-Identifier: GPL-3.0-or-later
// The conformance suite runs the simulated card through the program's loader,
// which takes the library from HUDAQ_LIBRARY on its first use.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    setenv("HUDAQ_LIBRARY", HUDAQ_SIM_LIBRARY, 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
