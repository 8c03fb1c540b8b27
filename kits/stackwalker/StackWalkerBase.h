// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the call-stack walker of every system has alike: its options, its
// callbacks and their lines, and the address format. Each system's
// StackWalker.h (here, and win32/ on Windows) builds its walker on it; the
// lines are written by StackWalkerLines.cpp, and by StackWalkerLinesPosix.cpp
// or win32/StackWalkerLinesWin32.cpp where the systems differ.

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <string>

// Addresses print with the full width of a pointer: 16 upper-case hexadecimal
// digits, zero-padded, no prefix.
#define STACKWALKER_ADDRESS_FORMAT "%016" PRIXPTR

class StackWalkerBase {
public:
    // Option bits of the constructor.
    enum Option : unsigned {
        RetrieveSymbol = 0x01,        // function names of frames
        RetrieveLine = 0x02,          // source file and line of frames
        RetrieveModuleInfo = 0x04,    // module names of frames
        RetrieveFileVersion = 0x08,   // file versions in module lines
        SymbolBuildPath = 0x10,       // build the symbol search path
        SymbolUseSymbolServer = 0x20, // with SymbolBuildPath: add the symbol-server entry
        OptionsAll = 0x3F,
    };

    // Reads size bytes at address of the walked process into buffer; false
    // when they cannot be read. Called from the system library's C code: it
    // must not throw.
    using ReadMemoryFunction = bool (*)(uintptr_t address, void *buffer, std::size_t size,
                                        void *userData);

    // A module's file version from its own data (0 for none): the four
    // 16-bit parts, most significant first.
    using FileVersionReader = uint64_t (*)(const char *path);

    // What one frame's lookups found; empty strings where a lookup failed.
    struct CallstackEntry {
        uintptr_t offset = 0;         // the frame's instruction address
        std::string name;             // raw symbol name
        std::string undecoratedName;  // demangled (undecorated) symbol name
        std::string lineFileName;
        int lineNumber = 0;
        std::string moduleName;
    };

    virtual ~StackWalkerBase() = default;

protected:
    // The callbacks, in the order of the lines they produce. Each base
    // version formats its line(s) and calls onOutput.
    virtual void onSymbolSetup(const char *searchPath, unsigned symbolOptions,
                               const char *userName);
    virtual void onModuleLoaded(const char *imagePath, const char *moduleName,
                                uintptr_t baseAddress, std::size_t size, int result,
                                const char *symbolType, const char *loadedImageName,
                                uint64_t fileVersion);
    virtual void onCallstackEntry(const CallstackEntry &entry);
    virtual void onLibraryError(const char *operation, int code, uintptr_t address);
    virtual void onOutput(const char *text);

    // Formats one line and hands it to onOutput; no length limit.
    void output(const char *format, ...) __attribute__((format(printf, 2, 3)));
};
