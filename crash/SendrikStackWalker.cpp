#include "SendrikStackWalker.h"

#include "FileVersion.h"
#include "LogMessage.h"

#include <string>

namespace {

constexpr const char *LinePrefix = "CALL STACK ";
constexpr const char *LineSuffix = ".";

// The version note's four parts, packed as the kit takes them; 0 for none.
// Runs where the walk runs: in normal context or in the crashed process's.
uint64_t versionNoteOf(const char *path)
{
    FileVersion version;
    if (!readFileVersion(path, version))
        return 0;
    uint64_t packed = 0;
    for (uint16_t part : version.parts)
        packed = (packed << 16) | part;
    return packed;
}

}  // namespace

// Normal context, or the crashed process's context inside a crash report.
SendrikStackWalker::SendrikStackWalker(unsigned options, const char *searchPath)
    : StackWalker(options, searchPath, versionNoteOf)
{
}

// Normal context, or the crashed process's context inside a crash report.
void SendrikStackWalker::onOutput(const char *text)
{
    // Sent as a finished text, so that a long line (a long search path or
    // symbol name) reaches the log whole.
    std::string line = std::string(LinePrefix) + text + LineSuffix;
    LogMessage(line.c_str(), Fatal).send();
    StackWalker::onOutput(text);
}
