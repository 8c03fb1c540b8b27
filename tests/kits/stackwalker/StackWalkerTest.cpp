// SPDX-License-Identifier: GPL-3.0-or-later
#include "StackWalker.h"

#include "NoDebugInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <ucontext.h>
#include <vector>

namespace {

// Keeps every line the walker outputs.
class RecordingWalker : public StackWalker {
public:
    using StackWalker::StackWalker;
    // In output order with their newlines: set-up line, system line, module lines, then the frames
    // of one or more walks.
    std::vector<std::string> lines;

protected:
    // Stores a copy, so the walker may reuse its buffer after the call.
    void onOutput(const char *text) override { lines.emplace_back(text); }
};

// A text shorter than the prefix compares unequal, so no length check is needed here.
bool startsWith(const std::string &text, const std::string &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string &text, const std::string &suffix)
{
    // The size check has to come first: the subtraction below is unsigned and would wrap for a
    // text shorter than the suffix.
    return text.size() >= suffix.size()
           && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// text is prefix, a decimal number, then suffix.
bool hasNumberBetween(const std::string &text, const std::string &prefix,
                      const std::string &suffix)
{
    // The length test demands at least one character between the two parts and keeps them from
    // overlapping, which also keeps the subtraction below from wrapping.
    if (!startsWith(text, prefix) || !endsWith(text, suffix)
        || text.size() <= prefix.size() + suffix.size())
        return false;
    std::string number = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    // One leading minus sign is accepted; a lone "-" fails because nothing follows the sign.
    std::size_t start = number[0] == '-' ? 1 : 0;
    return number.size() > start
           && number.find_first_not_of("0123456789", start) == std::string::npos;
}

// Formats with the walker's own macro, so expected addresses have the same width and digits as the
// output.
std::string address(uintptr_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, STACKWALKER_ADDRESS_FORMAT, value);
    return text;
}

// Leaves the error number open, since only the operation and the address are fixed; any decimal
// number passes.
bool isErrorLine(const std::string &line, const std::string &operation, uintptr_t at)
{
    return hasNumberBetween(line, "ERROR: " + operation + ", GetLastError: ",
                            " (Address: " + address(at) + ")\n");
}

// Index of the first line after the set-up, system and module lines.
std::size_t firstFrameLine(const std::vector<std::string> &lines)
{
    std::size_t i = 2;
    while (i < lines.size() && lines[i].find(", SymType: '") != std::string::npos)
        ++i;
    return i;
}

// Returns copies of all lines from the first frame on. The walker must have output at least its
// first two lines, or the range would start past the end.
std::vector<std::string> frameLines(const RecordingWalker &walker)
{
    return {walker.lines.begin() + static_cast<long>(firstFrameLine(walker.lines)),
            walker.lines.end()};
}

// Only the tail of the path, searched for inside a line, so the checks hold wherever the source
// tree lies.
const std::string ThisFile = "/tests/kits/stackwalker/StackWalkerTest.cpp";

bool hasSourceLine(const std::string &line)
{
    return line.find(ThisFile + " (") != std::string::npos;
}

// Kept out of line so that it has a frame of its own, which the tests look for by name and line.
__attribute__((noinline)) void walkHere(RecordingWalker &walker, int &line)
{
    // Must stay directly above the call: the walk reports the line of the call, and the tests
    // compare it with this value.
    line = __LINE__ + 1;
    walker.showCallstack();
    // Leaves work to do after the call, so it cannot become a tail call that would drop this
    // function's frame from the stack.
    asm volatile("" ::: "memory");
}

// The tests use its address as an instruction address and never call it. It has line information
// in this file, unlike noDebugInfoFunction.
__attribute__((noinline)) int targetFunction(int value)
{
    asm volatile("" ::: "memory");
    return value + 1;
}

// A context standing at pc whose stack is read only through the walk's
// memory-read function.
ucontext_t contextAt(uintptr_t pc)
{
    ucontext_t context;
    // Every register not set below is zero, so the walk starts from the same state each time.
    std::memset(&context, 0, sizeof context);
    context.uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(pc);
    // Made-up stack addresses. They need not be mapped, because the tests pass a memory-read
    // function that does not touch them.
    context.uc_mcontext.gregs[REG_RSP] = 0x10000;
    context.uc_mcontext.gregs[REG_RBP] = 0x10100;
    return context;
}

// Memory-read functions: every word reads as the value given as user data,
// or nothing can be read.
bool readConstant(uintptr_t, void *buffer, std::size_t size, void *userData)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(userData);
    // Clears the whole buffer first, so a read wider than one word has zeros behind the value; a
    // narrower read gets just the first bytes of it.
    std::memset(buffer, 0, size);
    std::memcpy(buffer, &value, std::min(size, sizeof value));
    return true;
}

bool readNothing(uintptr_t, void *, std::size_t, void *)
{
    return false;
}

uint64_t versionOneTwoThreeFour(const char *path)
{
    // Compares file identity rather than spelling, so any path leading to the running executable
    // matches. Other modules get 0, meaning no version.
    return std::filesystem::equivalent(path, "/proc/self/exe") ? 0x0001000200030004 : 0;
}

// Walks the real stack with default settings and checks the whole output from top to bottom, using
// the set-up, system, module, frame order that firstFrameLine relies on.
TEST(StackWalker, ReportsSetupSystemModulesAndFramesInOrder)
{
    RecordingWalker walker;
    int line = 0;
    walkHere(walker, line);
    const std::vector<std::string> &lines = walker.lines;
    // Stops here when there are too few lines, since the fixed indexes below would otherwise read
    // past the end.
    ASSERT_GT(lines.size(), 4u);

    std::string cwd = std::filesystem::current_path().string();
    EXPECT_TRUE(startsWith(lines[0], "SymInit: Symbol-SearchPath: '.;" + cwd + ";")) << lines[0];
    EXPECT_NE(lines[0].find(";', symOptions: 534, UserName: '"), std::string::npos) << lines[0];
    EXPECT_TRUE(endsWith(lines[0], "'\n")) << lines[0];
    int major = -1, minor = -1, build = -1;
    char rest[512] = {};
    // All four conversions must succeed. The width 511 leaves room for the terminating zero in
    // rest.
    EXPECT_EQ(std::sscanf(lines[1].c_str(), "OS-Version: %d.%d.%d (Linux %511[^\n]", &major,
                          &minor, &build, rest),
              4)
        << lines[1];
    EXPECT_TRUE(endsWith(lines[1], ") 0x0-0x0\n")) << lines[1];

    // One line per module, in address order, the executable and the C
    // library among them; every frame line comes after them.
    std::size_t frames = firstFrameLine(lines);
    std::string exe = std::filesystem::canonical("/proc/self/exe").string();
    bool sawExe = false, sawLibc = false;
    // Starting from 0 with a strict comparison, the loop rejects a zero base, a repeated base and
    // a base out of order.
    uintptr_t previousBase = 0;
    for (std::size_t i = 2; i < frames; ++i) {
        std::size_t open = lines[i].find(" (");
        ASSERT_NE(open, std::string::npos) << lines[i];
        uintptr_t base = 0;
        int size = 0, result = -1;
        ASSERT_EQ(std::sscanf(lines[i].c_str() + open, " (%16" SCNxPTR "), size: %d (result: %d)",
                              &base, &size, &result),
                  3)
            << lines[i];
        // sscanf would also accept fewer digits, so the text itself is compared to make sure the
        // address has its full 16 characters.
        EXPECT_EQ(lines[i].substr(open + 2, 16), address(base)) << lines[i];
        EXPECT_LT(previousBase, base) << lines[i];
        previousBase = base;
        if (startsWith(lines[i], exe + ":stackwalker_test (")) {
            sawExe = true;
            EXPECT_TRUE(endsWith(lines[i], "), size: " + std::to_string(size)
                                               + " (result: 0), SymType: 'CV', PDB: '" + exe
                                               + "'\n"))
                << lines[i];
        }
        // The name libc.so.6 carries one version part; the three others show as 0, giving 6.0.0.0.
        if (lines[i].find(":libc.so.6 (") != std::string::npos) {
            sawLibc = true;
            EXPECT_TRUE(endsWith(lines[i], "', fileVersion: 6.0.0.0\n")) << lines[i];
        }
    }
    EXPECT_TRUE(sawExe);
    EXPECT_TRUE(sawLibc);

    ASSERT_LT(frames, lines.size());
    bool sawCaller = false;
    for (std::size_t i = frames; i < lines.size(); ++i) {
        // Frames of code without line information (the test framework's)
        // have lookup errors; the walk itself must not fail.
        EXPECT_FALSE(startsWith(lines[i], "ERROR: StackWalk64")) << lines[i];
        // line was set by walkHere, so this finds the frame of that one call and then checks its
        // demangled signature.
        if (lines[i].find(ThisFile + " (" + std::to_string(line) + "): ") != std::string::npos) {
            sawCaller = true;
            EXPECT_NE(lines[i].find("::walkHere((anonymous namespace)::RecordingWalker&, int&)\n"),
                      std::string::npos)
                << lines[i];
        }
    }
    EXPECT_TRUE(sawCaller);
}

TEST(StackWalker, SetsUpOnceAndMarksVersionsFromTheReader)
{
    RecordingWalker walker(StackWalker::OptionsAll, nullptr, versionOneTwoThreeFour);
    int line = 0;
    walkHere(walker, line);
    // Index at which the second walk's output will begin, as the walker appends to the same list.
    std::size_t firstWalk = walker.lines.size();
    std::string exe = std::filesystem::canonical("/proc/self/exe").string();
    bool sawExe = false;
    for (std::size_t i = 2; i < firstFrameLine(walker.lines); ++i) {
        if (startsWith(walker.lines[i], exe + ":")) {
            sawExe = true;
            EXPECT_NE(walker.lines[i].find(", fileVersion: 1.2.3.4\n"), std::string::npos);
        }
        if (walker.lines[i].find(":libstackwalker_nodebug.so (") != std::string::npos) {
            // A module without a version ends with its loaded image.
            EXPECT_NE(walker.lines[i].find("libstackwalker_nodebug.so'\n"), std::string::npos)
                << walker.lines[i];
            EXPECT_NE(walker.lines[i].find("SymType: 'SYM'"), std::string::npos)
                << walker.lines[i];
        }
    }
    EXPECT_TRUE(sawExe);

    // A second walk has frames only, beginning where the walk was asked for.
    walkHere(walker, line);
    // Two new lines are needed, because both are read below.
    ASSERT_GT(walker.lines.size(), firstWalk + 1);
    // The innermost frame is showCallstack itself; its caller walkHere, in this file, comes next.
    EXPECT_NE(walker.lines[firstWalk].find("): StackWalker::showCallstack("), std::string::npos)
        << walker.lines[firstWalk];
    EXPECT_TRUE(hasSourceLine(walker.lines[firstWalk + 1])) << walker.lines[firstWalk + 1];
}

// With the build-path option alone no symbol lookup is made, so even targetFunction, which has
// debug information, gets placeholders, and no lookup errors are output.
TEST(StackWalker, OptionsLeaveOutFileVersionsAndLookups)
{
    RecordingWalker walker(StackWalker::SymbolBuildPath);
    ucontext_t context = contextAt(reinterpret_cast<uintptr_t>(&targetFunction));
    // Null user data makes every word read as 0. The return address is then 0 and the walk stops
    // after one frame.
    walker.showCallstack(&context, readConstant, nullptr);
    for (std::size_t i = 2; i < firstFrameLine(walker.lines); ++i)
        EXPECT_EQ(walker.lines[i].find("fileVersion"), std::string::npos) << walker.lines[i];
    std::vector<std::string> frames = frameLines(walker);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], address(reinterpret_cast<uintptr_t>(&targetFunction))
                             + " ((module-name not available)): (filename not available): "
                               "(function-name not available)\n");
}

// Starts at a real instruction address in this test, so the first frame resolves, but the step to
// the caller cannot read the stack.
TEST(StackWalker, FailingUnwindStepEndsTheWalkAfterTheFrameInHand)
{
    RecordingWalker walker;
    ucontext_t context;
    getcontext(&context);
    // The error must name the address of the frame being left, which is the starting one.
    uintptr_t pc = static_cast<uintptr_t>(context.uc_mcontext.gregs[REG_RIP]);
    walker.showCallstack(&context, readNothing, nullptr);
    std::vector<std::string> frames = frameLines(walker);
    // The frame's own line comes first and the unwind error second, so a failed step does not lose
    // the frame already found.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(hasSourceLine(frames[0])) << frames[0];
    EXPECT_TRUE(isErrorLine(frames[1], "StackWalk64", pc)) << frames[1];
}

// The regular end of a walk: one resolved frame and no error line.
TEST(StackWalker, ReturnAddressZeroEndsTheWalkWithTheFramesOwnLine)
{
    RecordingWalker walker;
    ucontext_t context = contextAt(reinterpret_cast<uintptr_t>(&targetFunction));
    walker.showCallstack(&context, readConstant, nullptr);
    std::vector<std::string> frames = frameLines(walker);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(hasSourceLine(frames[0])) << frames[0];
    EXPECT_NE(frames[0].find("): (anonymous namespace)::targetFunction(int)\n"), std::string::npos)
        << frames[0];
}

TEST(StackWalker, ReturnAddressEqualToTheInstructionAddressIsAnEndlessCallstack)
{
    RecordingWalker walker;
    uintptr_t pc = reinterpret_cast<uintptr_t>(&targetFunction);
    ucontext_t context = contextAt(pc);
    // Each word read gives pc again, so the return address equals the current one and the walk
    // would not advance.
    walker.showCallstack(&context, readConstant, reinterpret_cast<void *>(pc));
    std::vector<std::string> frames = frameLines(walker);
    // The error replaces the frame line, so the endless frame itself is not output.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], "ERROR: StackWalk64-Endless-Callstack!, GetLastError: 0 (Address: "
                             + address(pc) + ")\n");
}

// The lookups fail one after another, yet the frame is still output, with a placeholder for each
// missing part.
TEST(StackWalker, FrameInNoKnownModuleHasEveryLookupErrorAndPlaceholders)
{
    RecordingWalker walker;
    // A low address that belongs to no loaded module.
    const uintptr_t pc = 0x10;
    ucontext_t context = contextAt(pc);
    walker.showCallstack(&context, readConstant, nullptr);
    std::vector<std::string> frames = frameLines(walker);
    // The first four lines are fixed; more may follow, so the count is a lower bound.
    ASSERT_GE(frames.size(), 4u);
    // In the order the walker tries them: symbol, source line, module.
    const char *operations[] = {"SymGetSymFromAddr64", "SymGetLineFromAddr64",
                                "SymGetModuleInfo64"};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(isErrorLine(frames[i], operations[i], pc)) << frames[i];
    EXPECT_EQ(frames[3], address(pc)
                             + " ((module-name not available)): (filename not available): "
                               "(function-name not available)\n");
}

// The symbol table still gives a name and the module is known, so the line lookup is the one
// error, followed by a frame with just the file name missing.
TEST(StackWalker, FrameWithoutDebugInformationHasTheAddressForm)
{
    RecordingWalker walker;
    uintptr_t pc = reinterpret_cast<uintptr_t>(&noDebugInfoFunction);
    ucontext_t context = contextAt(pc);
    walker.showCallstack(&context, readConstant, nullptr);
    std::vector<std::string> frames = frameLines(walker);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(isErrorLine(frames[0], "SymGetLineFromAddr64", pc)) << frames[0];
    EXPECT_EQ(frames[1], address(pc)
                             + " (libstackwalker_nodebug.so): (filename not available): "
                               "noDebugInfoFunction\n");
}

}  // namespace
