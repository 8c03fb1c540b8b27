// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of the walker's base callbacks that every system writes alike.
// They run wherever the walk runs, in normal context or in the crashed
// process's context.

#include "StackWalkerBase.h"
#include "StackWalkerFormats.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

int versionPart(uint64_t version, int index)
{
    // Index 0 is the top 16 bits: for 0x0006000400020000, index 1 shifts by 32 and yields 4. The
    // mask drops the higher parts.
    return static_cast<int>((version >> (16 * (3 - index))) & 0xFFFF);
}

}  // namespace

void StackWalkerBase::onModuleLoaded(const char *imagePath, const char *moduleName,
                                 uintptr_t baseAddress, std::size_t size, int result,
                                 const char *symbolType, const char *loadedImageName,
                                 uint64_t fileVersion)
{
    // Zero stands for no version, so such a module gets the shorter line rather than 0.0.0.0.
    if (fileVersion == 0)
        output(ModuleFormat, imagePath, moduleName, baseAddress, size, result, symbolType,
               loadedImageName);
    else
        output(VersionedModuleFormat, imagePath, moduleName, baseAddress, size, result,
               symbolType, loadedImageName, versionPart(fileVersion, 0),
               versionPart(fileVersion, 1), versionPart(fileVersion, 2),
               versionPart(fileVersion, 3));
}

void StackWalkerBase::onCallstackEntry(const CallstackEntry &entry)
{
    // The walker leaves the demangled name empty when demangling fails, as for a plain C name, so
    // the raw name comes next. The pointer borrows from entry.
    const char *function = !entry.undecoratedName.empty() ? entry.undecoratedName.c_str()
                           : !entry.name.empty()          ? entry.name.c_str()
                                                          : NoFunctionName;
    // With a source file known, the line omits address and module.
    if (!entry.lineFileName.empty())
        output(SourceFrameFormat, entry.lineFileName.c_str(), entry.lineNumber, function);
    else
        output(AddressFrameFormat, entry.offset,
               entry.moduleName.empty() ? NoModuleName : entry.moduleName.c_str(), NoFileName,
               function);
}

void StackWalkerBase::onLibraryError(const char *operation, int code, uintptr_t address)
{
    output(ErrorFormat, operation, code, address);
}

// Lines have no length limit: a long search path or symbol name is written
// whole.
void StackWalkerBase::output(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list measure;
    // Measuring consumes its argument list, so it works on a copy and leaves arguments unread for
    // the second pass.
    va_copy(measure, arguments);
    // A null buffer of size 0 writes nothing and returns the length without the terminator.
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A negative length means formatting failed; nothing reaches onOutput then.
    if (length >= 0) {
        std::string line(static_cast<std::size_t>(length), '\0');
        // The extra byte is the string's own terminator; without it the last character would be
        // cut off.
        std::vsnprintf(line.data(), line.size() + 1, format, arguments);
        // The text lives only until this call returns, so an override that keeps it must copy it.
        onOutput(line.c_str());
    }
    va_end(arguments);
}
