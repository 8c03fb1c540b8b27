// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportTable.h"

#include <windows.h>

// Reads a module's PE headers and export table directly from its mapped image and picks the named
// export with the highest start that is not above the address. The header checks run first, and a
// failed one gives an empty name. Addresses in the table are relative to the module base, so the
// search compares them with the address less that base.
ExportedName exportedNameAt(uint64_t moduleBase, uint64_t address)
{
    ExportedName found;
    const auto *image = reinterpret_cast<const unsigned char *>(moduleBase);
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(image);
    if (image == nullptr || dos->e_magic != IMAGE_DOS_SIGNATURE || address < moduleBase)
        return found;
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS64 *>(image + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC
        || nt->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_EXPORT)
        return found;
    const IMAGE_DATA_DIRECTORY &directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (directory.VirtualAddress == 0 || directory.Size == 0)
        return found;
    const auto *exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY *>(image + directory.VirtualAddress);
    const auto *functions = reinterpret_cast<const DWORD *>(image + exports->AddressOfFunctions);
    const auto *names = reinterpret_cast<const DWORD *>(image + exports->AddressOfNames);
    const auto *ordinals = reinterpret_cast<const WORD *>(image + exports->AddressOfNameOrdinals);
    const uint64_t target = address - moduleBase;
    DWORD best = 0;
    const char *bestName = nullptr;
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        // An entry of the ordinal table is used as an index into the function table, so one beyond
        // its end is passed over.
        if (ordinals[i] >= exports->NumberOfFunctions)
            continue;
        const DWORD rva = functions[ordinals[i]];
        // A forwarder's "address" is a name inside the export directory.
        const bool forwarded = rva >= directory.VirtualAddress && rva < directory.VirtualAddress + directory.Size;
        // The names are sorted by text, not by address, so the loop has to look at all of them.
        // With exports at 0x1000, 0x1200 and 0x1300 and a target of 0x1250, best ends at 0x1200
        // and the offset is 0x50.
        if (!forwarded && rva <= target && rva >= best) {
            best = rva;
            bestName = reinterpret_cast<const char *>(image + names[i]);
        }
    }
    if (bestName != nullptr) {
        found.name = bestName;
        found.offset = target - best;
    }
    return found;
}
