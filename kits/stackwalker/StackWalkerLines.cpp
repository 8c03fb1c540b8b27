// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of the walker's base callbacks. They run wherever the walk runs,
// in normal context or in the crashed process's context.

#include "StackWalker.h"
#include "StackWalkerFormats.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// The system line's last two fields describe Windows editions; Linux has
// neither.
constexpr unsigned NoSuiteMask = 0;
constexpr unsigned NoProductType = 0;

int versionPart(uint64_t version, int index)
{
    return static_cast<int>((version >> (16 * (3 - index))) & 0xFFFF);
}

}  // namespace

void StackWalker::onSymbolSetup(const char *searchPath, unsigned symbolOptions,
                                const char *userName)
{
    output(SymbolSetupFormat, searchPath, symbolOptions, userName);
    utsname system;
    if (uname(&system) != 0)
        return;
    int major = 0, minor = 0, build = 0;
    std::sscanf(system.release, "%d.%d.%d", &major, &minor, &build);
    std::string text = std::string(system.sysname) + ' ' + system.release + ' ' + system.version
                       + ' ' + system.machine;
    output(SystemFormat, major, minor, build, text.c_str(), NoSuiteMask, NoProductType);
}

void StackWalker::onModuleLoaded(const char *imagePath, const char *moduleName,
                                 uintptr_t baseAddress, std::size_t size, int result,
                                 const char *symbolType, const char *loadedImageName,
                                 uint64_t fileVersion)
{
    if (fileVersion == 0)
        output(ModuleFormat, imagePath, moduleName, baseAddress, size, result, symbolType,
               loadedImageName);
    else
        output(VersionedModuleFormat, imagePath, moduleName, baseAddress, size, result,
               symbolType, loadedImageName, versionPart(fileVersion, 0),
               versionPart(fileVersion, 1), versionPart(fileVersion, 2),
               versionPart(fileVersion, 3));
}

void StackWalker::onCallstackEntry(const CallstackEntry &entry)
{
    const char *function = !entry.undecoratedName.empty() ? entry.undecoratedName.c_str()
                           : !entry.name.empty()          ? entry.name.c_str()
                                                          : NoFunctionName;
    if (!entry.lineFileName.empty())
        output(SourceFrameFormat, entry.lineFileName.c_str(), entry.lineNumber, function);
    else
        output(AddressFrameFormat, entry.offset,
               entry.moduleName.empty() ? NoModuleName : entry.moduleName.c_str(), NoFileName,
               function);
}

void StackWalker::onLibraryError(const char *operation, int code, uintptr_t address)
{
    output(ErrorFormat, operation, code, address);
}

void StackWalker::onOutput(const char *text)
{
    // One write per line, so that lines of different writers stay whole.
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
}

// Lines have no length limit: a long search path or symbol name is written
// whole.
void StackWalker::output(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list measure;
    va_copy(measure, arguments);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length >= 0) {
        std::string line(static_cast<std::size_t>(length), '\0');
        std::vsnprintf(line.data(), line.size() + 1, format, arguments);
        onOutput(line.c_str());
    }
    va_end(arguments);
}
