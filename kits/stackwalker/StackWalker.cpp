// SPDX-License-Identifier: GPL-3.0-or-later
#include "StackWalker.h"

#include "ExecutableRanges.h"
#include "FileNameVersion.h"
#include "OwnMemory.h"
#include "ProcessorContext.h"
#include "SymbolSearchPath.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <gelf.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

// Runs in normal context and, inside a crash report, in the crashed
// process's context: it allocates and takes libdw's and the C library's
// locks, which a crash handler bounds with its watchdog.

struct StackWalkSession {
    std::string searchPath;
    std::string debugInfoPath;
    char *debugInfoPathPointer = nullptr;
    Dwfl_Callbacks callbacks{};
    Dwfl *dwfl = nullptr;
    bool attached = false;

    // The walk in progress.
    const ucontext_t *context = nullptr;
    StackWalker::ReadMemoryFunction readMemory = nullptr;
    void *userData = nullptr;
    pid_t process = 0;
    pid_t thread = 0;
    // A frame's return address is the next frame's address, so each frame is
    // reported when the next one has been unwound.
    bool pending = false;
    Dwarf_Addr pendingPc = 0;
    bool pendingActivation = false;
    bool ended = false;
    bool frameFailed = false;
    int frameError = 0;
    // libdwfl takes a return address it could not read for the end of the
    // stack; the walk tells the two apart by the reads since the last frame.
    bool readFailed = false;
    // An exception of a callback, held while libdwfl's C frames are left.
    std::exception_ptr exception;

    ~StackWalkSession()
    {
        if (dwfl)
            dwfl_end(dwfl);
    }
};

namespace {

// Symbol options as the set-up line reports them: names are undecorated and
// debug information loads on first use; the walker adds line numbers and
// quiet failures.
constexpr unsigned SymbolOptionUndecorateNames = 0x2;
constexpr unsigned SymbolOptionDeferredLoads = 0x4;
constexpr unsigned SymbolOptionLoadLines = 0x10;
constexpr unsigned SymbolOptionFailCriticalErrors = 0x200;

// Names of the symbol types in module lines, by number.
enum SymbolType {
    SymbolNone = 0,
    SymbolCodeView = 2,    // debug information inside the image
    SymbolDatabase = 3,    // debug information in a separate file
    SymbolExported = 4,    // the dynamic symbols alone
    SymbolTable = 6,       // a full symbol table, no debug information
};
constexpr const char *SymbolTypeNames[] = {
    "-nosymbols-", "COFF", "CV", "PDB", "-exported-", "-deferred-", "SYM", "DIA", "Virtual",
};
constexpr const char *UnknownSymbolType = "-unknown-";

// The error code of a walk step that could not read the stack.
constexpr int UnreadableStack = EFAULT;

const char *symbolTypeName(int type)
{
    if (type < 0 || type >= static_cast<int>(std::size(SymbolTypeNames)))
        return UnknownSymbolType;
    return SymbolTypeNames[type];
}

bool hasFullSymbolTable(Elf *elf)
{
    Elf_Scn *section = nullptr;
    while (elf && (section = elf_nextscn(elf, section)) != nullptr) {
        GElf_Shdr header;
        if (gelf_getshdr(section, &header) && header.sh_type == SHT_SYMTAB)
            return true;
    }
    return false;
}

std::string userName()
{
    passwd entry;
    passwd *found = nullptr;
    char buffer[1024];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found)
        return found->pw_name;
    return std::to_string(geteuid());
}

std::string demangled(const char *name)
{
    int status = 0;
    char *text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (!text)
        return {};
    std::string result(text);
    std::free(text);
    return result;
}

const char *baseName(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

int collectModule(Dwfl_Module *module, void **, const char *, Dwarf_Addr, void *arg)
{
    auto &modules = *static_cast<std::vector<Dwfl_Module *> *>(arg);
    if (modules.size() < modules.capacity())  // never grows: no allocation here
        modules.push_back(module);
    return DWARF_CB_OK;
}

int countModule(Dwfl_Module *, void **, const char *, Dwarf_Addr, void *arg)
{
    ++*static_cast<std::size_t *>(arg);
    return DWARF_CB_OK;
}

// libdwfl's view of the one thread being walked.
pid_t nextThread(Dwfl *, void *dwflArg, void **threadArg)
{
    if (*threadArg)
        return 0;
    auto *session = static_cast<StackWalkSession *>(dwflArg);
    *threadArg = session;
    return session->thread;
}

bool readMemory(Dwfl *, Dwarf_Addr address, Dwarf_Word *result, void *dwflArg)
{
    auto *session = static_cast<StackWalkSession *>(dwflArg);
    bool read = session->readMemory
                    ? session->readMemory(address, result, sizeof *result, session->userData)
                    : readOwnMemory(address, result, sizeof *result);
    if (!read)
        session->readFailed = true;
    return read;
}

bool setInitialRegisters(Dwfl_Thread *thread, void *threadArg)
{
    auto *session = static_cast<StackWalkSession *>(threadArg);
    uint64_t registers[ContextRegisterCount];
    contextRegisters(*session->context, registers);
    return dwfl_thread_state_registers(thread, 0, ContextRegisterCount, registers);
}

const Dwfl_Thread_Callbacks ThreadCallbacks = {
    nextThread, nullptr, readMemory, setInitialRegisters, nullptr, nullptr,
};

}  // namespace

StackWalker::StackWalker(unsigned options, const char *searchPath, FileVersionReader versionReader)
    : options_(options), givenSearchPath_(searchPath ? searchPath : ""),
      versionReader_(versionReader)
{
}

StackWalker::~StackWalker() = default;

void StackWalker::showCallstack(const ucontext_t *context, ReadMemoryFunction readMemory,
                                void *userData)
{
    ucontext_t own;
    if (!context) {
        getcontext(&own);
        context = &own;
    }
    showCallstackOf(getpid(), gettid(), *context, readMemory, userData);
}

void StackWalker::showCallstackOf(pid_t process, pid_t thread, const ucontext_t &context,
                                  ReadMemoryFunction readMemory, void *userData)
{
    if (!session_)
        setUp(process);
    StackWalkSession &session = *session_;
    session.context = &context;
    session.readMemory = readMemory;
    session.userData = userData;
    session.thread = thread;
    walkFrames(context);
    session.context = nullptr;
}

namespace {

// A process that is not dumpable may not read its own auxiliary vector,
// which libdwfl reads first and then gives up; its memory map it may read.
// The kernel's virtual library, found through that vector, is then left out.
int reportOwnModules(Dwfl *dwfl)
{
    std::FILE *maps = std::fopen("/proc/self/maps", "re");
    if (!maps)
        return errno;
    const int reported = dwfl_linux_proc_maps_report(dwfl, maps);
    std::fclose(maps);
    return reported;
}

}  // namespace

void StackWalker::setUp(pid_t process)
{
    session_ = std::make_unique<StackWalkSession>();
    StackWalkSession &session = *session_;
    session.process = process;
    session.searchPath = buildSymbolSearchPath(givenSearchPath_.c_str(),
                                               options_ & SymbolBuildPath,
                                               options_ & SymbolUseSymbolServer, process);
    session.debugInfoPath = debugInfoSearchPath(session.searchPath);
    session.debugInfoPathPointer = session.debugInfoPath.data();
    session.callbacks.find_elf = dwfl_linux_proc_find_elf;
    session.callbacks.find_debuginfo = dwfl_standard_find_debuginfo;
    session.callbacks.debuginfo_path = &session.debugInfoPathPointer;

    session.dwfl = dwfl_begin(&session.callbacks);
    if (!session.dwfl) {
        onLibraryError("SymInitialize", dwfl_errno(), 0);
    } else {
        dwfl_report_begin(session.dwfl);
        int reported = dwfl_linux_proc_report(session.dwfl, process);
        if (reported == EACCES && process == getpid())
            reported = reportOwnModules(session.dwfl);
        dwfl_report_end(session.dwfl, nullptr, nullptr);
        if (reported != 0)
            onLibraryError("SymInitialize", reported, 0);
    }
    unsigned symbolOptions = SymbolOptionUndecorateNames | SymbolOptionDeferredLoads
                             | SymbolOptionLoadLines | SymbolOptionFailCriticalErrors;
    onSymbolSetup(session.searchPath.c_str(), symbolOptions, userName().c_str());
    if (!session.dwfl)
        return;
    reportModules(process);
    session.attached = dwfl_attach_state(session.dwfl, nullptr, process, &ThreadCallbacks,
                                         &session);
}

void StackWalker::reportModules(pid_t process)
{
    StackWalkSession &session = *session_;
    // No exception may pass libdwfl's C frames, so the list is sized first.
    std::size_t count = 0;
    dwfl_getmodules(session.dwfl, countModule, &count, 0);
    std::vector<Dwfl_Module *> modules;
    modules.reserve(count);
    dwfl_getmodules(session.dwfl, collectModule, &modules, 0);
    std::sort(modules.begin(), modules.end(), [](Dwfl_Module *a, Dwfl_Module *b) {
        Dwarf_Addr startA = 0, startB = 0;
        dwfl_module_info(a, nullptr, &startA, nullptr, nullptr, nullptr, nullptr, nullptr);
        dwfl_module_info(b, nullptr, &startB, nullptr, nullptr, nullptr, nullptr, nullptr);
        return startA < startB;
    });

    // Mapped data files (fonts, locale data) are modules to libdwfl, but no
    // code is loaded from them.
    const ExecutableRanges code = executableRanges(process);
    for (Dwfl_Module *module : modules) {
        Dwarf_Addr moduleStart = 0, moduleEnd = 0;
        dwfl_module_info(module, nullptr, &moduleStart, &moduleEnd, nullptr, nullptr, nullptr,
                         nullptr);
        if (!code.overlaps(moduleStart, moduleEnd))
            continue;
        GElf_Addr bias = 0;
        Elf *elf = dwfl_module_getelf(module, &bias);
        int symbols = dwfl_module_getsymtab(module);
        int result = symbols >= 0 ? 0 : dwfl_errno();
        Dwarf_Addr debugBias = 0;
        Dwarf *dwarf = dwfl_module_getdwarf(module, &debugBias);
        dwfl_errno();  // a module without debug information is no error here

        Dwarf_Addr start = 0, end = 0;
        const char *mainFile = nullptr;
        const char *debugFile = nullptr;
        const char *name = dwfl_module_info(module, nullptr, &start, &end, nullptr, nullptr,
                                            &mainFile, &debugFile);
        if (!name)
            name = "";
        int type = SymbolNone;
        if (dwarf)
            type = debugFile && (!mainFile || std::strcmp(debugFile, mainFile) != 0)
                       ? SymbolDatabase
                       : SymbolCodeView;
        else if (hasFullSymbolTable(elf))
            type = SymbolTable;
        else if (symbols > 0)
            type = SymbolExported;

        const char *imagePath = mainFile ? mainFile : name;
        uint64_t version = 0;
        if (options_ & RetrieveFileVersion) {
            if (versionReader_)
                version = versionReader_(imagePath);
            if (version == 0)
                version = fileVersionFromName(imagePath);
        }
        onModuleLoaded(imagePath, baseName(name), static_cast<uintptr_t>(start),
                       static_cast<std::size_t>(end - start), result, symbolTypeName(type),
                       debugFile ? debugFile : imagePath, version);
    }
}

void StackWalker::walkFrames(const ucontext_t &context)
{
    StackWalkSession &session = *session_;
    session.pending = false;
    session.ended = false;
    session.frameFailed = false;
    session.readFailed = false;
    if (!session.attached) {
        onLibraryError("StackWalk64", dwfl_errno(), contextInstructionAddress(context));
        return;
    }
    session.exception = nullptr;
    int result = dwfl_getthread_frames(session.dwfl, session.thread, frameCallback, this);
    if (session.exception)
        std::rethrow_exception(session.exception);
    if (session.ended)
        return;
    if (result == 0 && !session.frameFailed && !session.readFailed) {
        if (session.pending)
            reportFrame(session.pendingPc, session.pendingActivation, 0, true);
        return;
    }
    // The step beyond the last frame failed: that frame still gets its line.
    int error = session.frameFailed ? session.frameError
                : result == 0      ? UnreadableStack
                                   : dwfl_errno();
    uintptr_t address = contextInstructionAddress(context);
    if (session.pending) {
        address = session.pendingPc;
        reportFrame(session.pendingPc, session.pendingActivation, 0, false);
    }
    onLibraryError("StackWalk64", error, address);
}

int StackWalker::frameCallback(Dwfl_Frame *frame, void *arg)
{
    auto *walker = static_cast<StackWalker *>(arg);
    StackWalkSession &session = *walker->session_;
    Dwarf_Addr pc = 0;
    bool activation = false;
    if (!dwfl_frame_pc(frame, &pc, &activation)) {
        session.frameFailed = true;
        session.frameError = dwfl_errno();
        return DWARF_CB_ABORT;
    }
    try {
        if (session.pending
            && !walker->reportFrame(session.pendingPc, session.pendingActivation, pc, true)) {
            session.ended = true;
            return DWARF_CB_ABORT;
        }
    } catch (...) {
        session.exception = std::current_exception();
        return DWARF_CB_ABORT;
    }
    session.pending = true;
    session.pendingPc = pc;
    session.pendingActivation = activation;
    session.readFailed = false;
    return DWARF_CB_OK;
}

bool StackWalker::reportFrame(uintptr_t pc, bool activation, uintptr_t returnAddress,
                              bool returnAddressKnown)
{
    if (returnAddressKnown && pc == returnAddress) {
        onLibraryError("StackWalk64-Endless-Callstack!", 0, pc);
        return false;
    }
    if (pc != 0) {
        StackWalkSession &session = *session_;
        CallstackEntry entry;
        entry.offset = pc;
        // A return address points behind its call, which may be the first
        // instruction of the next line or function.
        Dwarf_Addr lookup = activation ? pc : pc - 1;
        Dwfl_Module *module = dwfl_addrmodule(session.dwfl, lookup);
        if (options_ & RetrieveSymbol) {
            const char *name = module ? dwfl_module_addrname(module, lookup) : nullptr;
            if (name) {
                entry.name = name;
                entry.undecoratedName = demangled(name);
            } else {
                onLibraryError("SymGetSymFromAddr64", dwfl_errno(), pc);
            }
        }
        if (options_ & RetrieveLine) {
            Dwfl_Line *line = module ? dwfl_module_getsrc(module, lookup) : nullptr;
            const char *file = line ? dwfl_lineinfo(line, nullptr, &entry.lineNumber, nullptr,
                                                    nullptr, nullptr)
                                    : nullptr;
            if (file)
                entry.lineFileName = file;
            else
                onLibraryError("SymGetLineFromAddr64", dwfl_errno(), pc);
        }
        if (options_ & RetrieveModuleInfo) {
            const char *name = module ? dwfl_module_info(module, nullptr, nullptr, nullptr, nullptr,
                                                         nullptr, nullptr, nullptr)
                                      : nullptr;
            if (name)
                entry.moduleName = baseName(name);
            else
                onLibraryError("SymGetModuleInfo64", dwfl_errno(), pc);
        }
        onCallstackEntry(entry);
    }
    return !(returnAddressKnown && returnAddress == 0);
}
