// SPDX-License-Identifier: GPL-3.0-or-later
// A program that carries one kind of version note and does nothing else.

#include "VersionNote.h"

#if defined(NOTE_Full)
QUORVEL_VERSION_NOTE("1.2.3.4", "full_program");
#elif defined(NOTE_NameOnly)
QUORVEL_VERSION_NOTE_ENTRIES(note, ::versionnote::InternalNameKey, "name_only_program");
#elif defined(NOTE_BadVersion)
QUORVEL_VERSION_NOTE_ENTRIES(note, ::versionnote::FileVersionKey, "1.x.3",
                             ::versionnote::InternalNameKey, "bad_version_program");
#endif

int main()
{
    return 0;
}
