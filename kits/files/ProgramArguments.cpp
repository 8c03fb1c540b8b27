// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramArguments.h"

// Points into texts_'s own strings, so texts_ must not change afterwards; nullptr ends the list.
ProgramArguments::ProgramArguments(int argc, char **argv) : texts_(programArgumentTexts(argc, argv))
{
    for (std::string &text : texts_)
        pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
}
