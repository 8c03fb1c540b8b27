// SPDX-License-Identifier: GPL-3.0-or-later
// The walk over dbghelp. It runs wherever the walk runs: in normal context,
// or inside a crash report on the thread that faulted.

#include "StackWalker.h"

#include "ExportTable.h"
#include "SymbolSearchPath.h"
#include "kits/files/WideText.h"

#include <cxxabi.h>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <dbghelp.h>
#include <tlhelp32.h>

namespace {

// Walks a thread's stack with functions looked up in dbghelp.dll at run time. The first walk loads
// the library, starts its symbol handler and reports the set-up and the modules; this has to come
// before the frames, because it also registers each module with dbghelp. Each step of the walk
// then yields one address, whose function and line are sought in the module's own symbol file or
// in dbghelp, and whose name comes from the export table as a last resort. Failed lookups are
// reported through onLibraryError and leave their fields empty, while the walk goes on.
constexpr DWORD MaxNameLength = 1024;
// Counted in characters, not bytes, as the wide functions given these buffers expect.
constexpr DWORD ValueSize = 1024;
// Load line numbers, fail critical errors.
constexpr DWORD AddedSymbolOptions = 16 | 512;
// The symbol file's name: the module's file name with this appended.
constexpr wchar_t SymbolFileSuffix[] = L".sym";

// Symbols dbghelp has for a module when it read no debug information.
bool withoutDebugInformation(SYM_TYPE type)
{
    // These types make showCallstack try the symbol file beside the module before it asks dbghelp.
    return type == SymNone || type == SymExport || type == SymDeferred;
}

// The table is indexed by the enumeration's value, so its order must stay that of SYM_TYPE: SymPdb
// is 3 and gives "PDB". A value beyond the table gives "-unknown-".
const char *symbolTypeName(SYM_TYPE type)
{
    static constexpr const char *Names[] = {"-nosymbols-", "COFF",       "CV",  "PDB",    "-exported-",
                                            "-deferred-",  "SYM",        "DIA", "Virtual"};
    const auto index = static_cast<std::size_t>(type);
    return index < sizeof Names / sizeof Names[0] ? Names[index] : "-unknown-";
}

// The version resource's numeric file version; 0 for none.
uint64_t resourceVersion(const wchar_t *path)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0)
        return 0;
    std::string block(size, '\0');
    void *root = nullptr;
    UINT rootSize = 0;
    // On success root points into block, so block has to live until the version has been read.
    if (!GetFileVersionInfoW(path, 0, size, block.data())
        || !VerQueryValueW(block.data(), L"\\", &root, &rootSize) || rootSize < sizeof(VS_FIXEDFILEINFO))
        return 0;
    const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(root);
    return (uint64_t{fixed->dwFileVersionMS} << 32) | fixed->dwFileVersionLS;
}

// A GCC name, which dbghelp cannot undecorate, demangled; empty otherwise.
std::string demangled(const char *name)
{
    int status = 0;
    char *text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && text != nullptr ? text : "";
    // The demangler allocates its result with malloc, so it is released with free; after a failure
    // text is null, which free accepts.
    std::free(text);
    return result;
}

// StackWalk64 passes no user data to its memory reader: the walk in progress
// on this thread is found here.
thread_local StackWalker::ReadMemoryFunction currentReader = nullptr;
// Set and cleared together with currentReader by showCallstack. Being per thread, the pair lets
// walks on different threads use different readers.
thread_local void *currentReaderData = nullptr;

// Passed to StackWalk64 only when the walk has a reader, so currentReader is not null here. A read
// succeeds whole or fails; a partial count is not reported.
BOOL CALLBACK readThroughUser(HANDLE, DWORD64 address, PVOID buffer, DWORD size, LPDWORD read)
{
    if (!currentReader(static_cast<uintptr_t>(address), buffer, size, currentReaderData))
        return FALSE;
    *read = size;
    return TRUE;
}

}  // namespace

// The library and the functions the walk takes from it: the wide forms,
// since a module's folder may have any name.
struct DbgHelp {
    HMODULE module = nullptr;
    decltype(&::SymInitializeW) SymInitialize = nullptr;
    decltype(&::SymCleanup) SymCleanup = nullptr;
    decltype(&::SymGetOptions) SymGetOptions = nullptr;
    decltype(&::SymSetOptions) SymSetOptions = nullptr;
    decltype(&::SymGetSearchPathW) SymGetSearchPath = nullptr;  // optional
    decltype(&::SymLoadModuleExW) SymLoadModule = nullptr;
    decltype(&::SymGetModuleInfoW64) SymGetModuleInfo64 = nullptr;
    decltype(&::StackWalk64) StackWalk64 = nullptr;
    decltype(&::SymFunctionTableAccess64) SymFunctionTableAccess64 = nullptr;
    decltype(&::SymGetModuleBase64) SymGetModuleBase64 = nullptr;
    decltype(&::SymFromAddrW) SymFromAddr = nullptr;
    decltype(&::SymGetLineFromAddrW64) SymGetLineFromAddr64 = nullptr;  // optional
    decltype(&::UnDecorateSymbolNameW) UnDecorateSymbolName = nullptr;
    bool initialized = false;

    // Leaves function null when the library does not export the name; load() then decides whether
    // the walk can do without it.
    template <typename Function>
    void find(Function &function, const char *name)
    {
        function = reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(module, name)));
    }

    // False when the library or a needed function is missing.
    bool load()
    {
        module = LoadLibraryW(L"dbghelp.dll");
        if (module == nullptr)
            return false;
        find(SymInitialize, "SymInitializeW");
        find(SymCleanup, "SymCleanup");
        find(SymGetOptions, "SymGetOptions");
        find(SymSetOptions, "SymSetOptions");
        find(SymGetSearchPath, "SymGetSearchPathW");
        find(SymLoadModule, "SymLoadModuleExW");
        find(SymGetModuleInfo64, "SymGetModuleInfoW64");
        find(StackWalk64, "StackWalk64");
        find(SymFunctionTableAccess64, "SymFunctionTableAccess64");
        find(SymGetModuleBase64, "SymGetModuleBase64");
        find(SymFromAddr, "SymFromAddrW");
        find(SymGetLineFromAddr64, "SymGetLineFromAddrW64");
        find(UnDecorateSymbolName, "UnDecorateSymbolNameW");
        // SymGetSearchPath and SymGetLineFromAddr64 are left out of this test, so their callers
        // must check them for null before each use.
        return SymInitialize && SymCleanup && SymGetOptions && SymSetOptions && SymLoadModule
               && SymGetModuleInfo64 && StackWalk64 && SymFunctionTableAccess64
               && SymGetModuleBase64 && SymFromAddr && UnDecorateSymbolName;
    }

    // SymCleanup lies inside the library, so it must run before FreeLibrary, and it is called only
    // to match a SymInitialize that succeeded.
    ~DbgHelp()
    {
        if (initialized)
            SymCleanup(GetCurrentProcess());
        if (module != nullptr)
            FreeLibrary(module);
    }
};

// Loads nothing yet; dbghelp is first touched by setUp. GetCurrentProcess returns a pseudo handle,
// which needs no closing.
StackWalker::StackWalker(unsigned options, const char *searchPath,
                         FileVersionReader versionReader)
    : options_(options),
      givenSearchPath_(searchPath != nullptr ? searchPath : ""),
      versionReader_(versionReader),
      processId_(GetCurrentProcessId()),
      process_(GetCurrentProcess())
{
}

// Defined here, where DbgHelp is complete, because the unique_ptr member needs the full type to
// delete it.
StackWalker::~StackWalker() = default;

// Runs once per walker, since showCallstack calls it only while dbghelp_ is null. It returns false
// when the library or a needed function cannot be had; the failures after that are reported but do
// not stop the walk.
bool StackWalker::setUp()
{
    dbghelp_ = std::make_unique<DbgHelp>();
    const std::string path =
        buildSymbolSearchPath(givenSearchPath_.empty() ? nullptr : givenSearchPath_.c_str(),
                              options_ & SymbolBuildPath, options_ & SymbolUseSymbolServer);
    if (!dbghelp_->load()) {
        onLibraryError("Error while initializing dbghelp.dll", 0, 0);
        return false;
    }
    DbgHelp &help = *dbghelp_;
    // FALSE keeps dbghelp from loading the process's modules by itself; reportModules loads them
    // one by one, so that it can report the result of each.
    if (help.SymInitialize(process_, widened(path).c_str(), FALSE))
        help.initialized = true;
    else
        onLibraryError("SymInitialize", static_cast<int>(GetLastError()), 0);
    // The new bits are added to the options already set. This has to precede reportModules, as the
    // options govern how modules are loaded.
    const DWORD symbolOptions = help.SymGetOptions() | AddedSymbolOptions;
    help.SymSetOptions(symbolOptions);

    wchar_t searchPath[ValueSize] = L"";
    if (help.SymGetSearchPath != nullptr && !help.SymGetSearchPath(process_, searchPath, ValueSize)) {
        onLibraryError("SymGetSearchPath", static_cast<int>(GetLastError()), 0);
        // The set-up line is still written after a failure, with an empty path.
        searchPath[0] = L'\0';
    }
    wchar_t userName[ValueSize] = L"";
    DWORD userNameSize = ValueSize;
    if (!GetUserNameW(userName, &userNameSize))
        userName[0] = L'\0';
    onSymbolSetup(narrowed(searchPath).c_str(), symbolOptions, narrowed(userName).c_str());
    reportModules();
    return true;
}

void StackWalker::reportModules()
{
    DbgHelp &help = *dbghelp_;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId_);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    MODULEENTRY32W entry{};
    // Module32FirstW fails unless the structure's size is filled in beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry)) {
        const auto base = reinterpret_cast<uintptr_t>(entry.modBaseAddr);
        int result = 0;
        // The error code is fetched at once, before another call can replace it. A return of 0
        // with no error set means that the module was already loaded, and then result stays 0.
        if (help.SymLoadModule(process_, nullptr, entry.szExePath, entry.szModule, base, entry.modBaseSize,
                               nullptr, 0)
            == 0)
            result = static_cast<int>(GetLastError());
        const std::string path = narrowed(entry.szExePath);
        uint64_t version = 0;
        // The reader, when given, takes the place of the version resource altogether: its 0 is
        // reported as it is. Without the option both are skipped and the version is 0.
        if (options_ & RetrieveFileVersion)
            version = versionReader_ != nullptr ? versionReader_(path.c_str()) : resourceVersion(entry.szExePath);
        IMAGEHLP_MODULEW64 info{};
        info.SizeOfStruct = sizeof info;
        const bool known = help.SymGetModuleInfo64(process_, base, &info);
        // The narrowed strings are temporaries that last until this call returns, so an override
        // that wants to keep a text must copy it.
        onModuleLoaded(path.c_str(), narrowed(entry.szModule).c_str(), base, entry.modBaseSize, result,
                       known ? symbolTypeName(info.SymType) : "-unknown-",
                       known ? narrowed(info.LoadedImageName).c_str() : "", version);
    }
    CloseHandle(snapshot);
}

// Fills in both forms of the name on success. On failure it reports the error and leaves the name
// empty, which sends showCallstack on to the export table.
void StackWalker::nameFromDbgHelp(uint64_t pc, CallstackEntry &entry)
{
    DbgHelp &help = *dbghelp_;
    // The name is stored directly behind the structure, hence the extra room for MaxNameLength
    // wide characters; MaxNameLen below tells dbghelp of that limit.
    alignas(SYMBOL_INFOW) char symbolBuffer[sizeof(SYMBOL_INFOW) + MaxNameLength * sizeof(wchar_t)];
    auto *symbol = reinterpret_cast<SYMBOL_INFOW *>(symbolBuffer);
    *symbol = SYMBOL_INFOW{};
    symbol->SizeOfStruct = sizeof(SYMBOL_INFOW);
    symbol->MaxNameLen = MaxNameLength;
    DWORD64 displacement = 0;
    if (help.SymFromAddr(process_, pc, &displacement, symbol)) {
        entry.name = narrowed(symbol->Name);
        wchar_t undecorated[MaxNameLength];
        // A name that comes back unchanged was not in the form dbghelp undecorates, so the GCC
        // demangler gets it next: "_ZN3foo3barEv" becomes "foo::bar()". For a plain C name both
        // fail and undecoratedName stays empty.
        if (help.UnDecorateSymbolName(symbol->Name, undecorated, MaxNameLength, UNDNAME_COMPLETE) != 0
            && std::wcscmp(symbol->Name, undecorated) != 0)
            entry.undecoratedName = narrowed(undecorated);
        else
            entry.undecoratedName = demangled(entry.name.c_str());
    } else {
        onLibraryError("SymGetSymFromAddr64", static_cast<int>(GetLastError()),
                       static_cast<uintptr_t>(pc));
    }
}

// Unlike the other lookups, this one puts the distance from the export into the readable name,
// because the export may be a different function further down. "_ZN3foo3barEv" at distance 0x50
// reads "foo::bar() + 0x50", while the raw name stays without the offset.
void StackWalker::nameFromExports(uint64_t base, uint64_t pc, CallstackEntry &entry)
{
    const ExportedName exported = exportedNameAt(base, pc);
    if (exported.name.empty())
        return;
    entry.name = exported.name;
    const std::string readable = demangled(exported.name.c_str());
    // Enough for the longest case: 5 characters of " + 0x", 16 digits and the closing null make
    // 22.
    char offset[24];
    std::snprintf(offset, sizeof offset, " + 0x%llx", static_cast<unsigned long long>(exported.offset));
    entry.undecoratedName = (readable.empty() ? exported.name : readable) + offset;
}

void StackWalker::lineFromDbgHelp(uint64_t pc, CallstackEntry &entry)
{
    DbgHelp &help = *dbghelp_;
    if (help.SymGetLineFromAddr64 != nullptr) {
        IMAGEHLP_LINEW64 line{};
        line.SizeOfStruct = sizeof line;
        DWORD lineDisplacement = 0;
        if (help.SymGetLineFromAddr64(process_, pc, &lineDisplacement, &line)) {
            entry.lineFileName = line.FileName != nullptr ? narrowed(line.FileName) : "";
            entry.lineNumber = static_cast<int>(line.LineNumber);
        } else {
            onLibraryError("SymGetLineFromAddr64", static_cast<int>(GetLastError()),
                           static_cast<uintptr_t>(pc));
        }
    }
}

// Loads the file at the first request for a base and answers later ones from the map. A missing
// file is remembered too, as a null entry, so it is not tried again for each frame. The map keeps
// ownership, so the pointer stays good while the walker lives.
const SymbolFile *StackWalker::symbolFile(uint64_t base)
{
    auto found = symbolFiles_.find(base);
    if (found == symbolFiles_.end()) {
        std::unique_ptr<SymbolFile> file;
        wchar_t path[ValueSize];
        const DWORD length = GetModuleFileNameW(reinterpret_cast<HMODULE>(base), path, ValueSize);
        // A length of 0 is a failure and one equal to ValueSize means the path was cut short;
        // neither gives a usable file name.
        if (length > 0 && length < ValueSize) {
            file = std::make_unique<SymbolFile>();
            if (!file->load(std::wstring(path, length) + SymbolFileSuffix))
                file.reset();
        }
        found = symbolFiles_.emplace(base, std::move(file)).first;
    }
    return found->second.get();
}

void StackWalker::showCallstack(HANDLE thread, const CONTEXT *context,
                                ReadMemoryFunction readMemory, void *userData)
{
    // A later walk finds dbghelp_ set and goes straight to the frames, so the set-up and module
    // lines are not repeated.
    if (!dbghelp_ && !setUp())
        return;
    if (dbghelp_->module == nullptr || context == nullptr)
        return;
    DbgHelp &help = *dbghelp_;

    // StackWalk64 moves the context along as it walks.
    CONTEXT walked = *context;
    // The starting point comes from the context's instruction, frame and stack registers. From
    // then on StackWalk64 updates frame and walked together, so both must be kept unchanged
    // between the rounds.
    STACKFRAME64 frame{};
    frame.AddrPC.Offset = walked.Rip;
    frame.AddrPC.Mode = AddrModeFlat;
    frame.AddrFrame.Offset = walked.Rbp;
    frame.AddrFrame.Mode = AddrModeFlat;
    frame.AddrStack.Offset = walked.Rsp;
    frame.AddrStack.Mode = AddrModeFlat;
    currentReader = readMemory;
    currentReaderData = userData;

    for (;;) {
        // A null reader makes dbghelp read the memory itself. The two functions after it supply
        // the unwind tables and module bases that a 64-bit walk depends on.
        if (!help.StackWalk64(IMAGE_FILE_MACHINE_AMD64, process_, thread, &frame, &walked,
                              readMemory != nullptr ? readThroughUser : nullptr,
                              help.SymFunctionTableAccess64, help.SymGetModuleBase64, nullptr)) {
            onLibraryError("StackWalk64", static_cast<int>(GetLastError()),
                           static_cast<uintptr_t>(frame.AddrPC.Offset));
            break;
        }
        const DWORD64 pc = frame.AddrPC.Offset;
        // A frame that returns to its own address would let the walk go round without end, so it
        // stops here, before this frame is reported.
        if (pc == frame.AddrReturn.Offset) {
            onLibraryError("StackWalk64-Endless-Callstack!", 0, static_cast<uintptr_t>(pc));
            break;
        }
        // A zero address gets no entry, but the return address below still decides whether the
        // walk continues.
        if (pc != 0) {
            CallstackEntry entry;
            entry.offset = static_cast<uintptr_t>(pc);

            // A module shipped without debug information has its symbol file
            // beside it, read first; dbghelp names the rest.
            const SymbolFile *own = nullptr;
            IMAGEHLP_MODULEW64 module{};
            module.SizeOfStruct = sizeof module;
            const bool moduleKnown = help.SymGetModuleInfo64(process_, pc, &module);
            if (moduleKnown)
                entry.moduleName = narrowed(module.ModuleName);
            else
                onLibraryError("SymGetModuleInfo64", static_cast<int>(GetLastError()),
                               static_cast<uintptr_t>(pc));
            // BaseOfImage is valid only when the module lookup succeeded, hence the test of
            // moduleKnown first.
            if (moduleKnown && withoutDebugInformation(module.SymType))
                own = symbolFile(module.BaseOfImage);
            // Symbol files are searched by the offset within the module: with the base at
            // 0x140000000, address 0x140001250 is looked up as 0x1250.
            const SymbolFile::Place place = own != nullptr ? own->find(pc - module.BaseOfImage) : SymbolFile::Place{};
            if (!place.function.empty()) {
                entry.name = place.function;
                entry.undecoratedName = demangled(place.function.c_str());
            } else {
                nameFromDbgHelp(pc, entry);
            }
            // Also where dbghelp took debug information it could not use.
            if (entry.name.empty() && moduleKnown)
                nameFromExports(module.BaseOfImage, pc, entry);
            // Tested apart from the name, so a function found in the symbol file without a line
            // still gets one from dbghelp where it can.
            if (place.line != 0) {
                entry.lineFileName = place.file;
                entry.lineNumber = place.line;
            } else {
                lineFromDbgHelp(pc, entry);
            }
            onCallstackEntry(entry);
        }
        // A return address of 0 marks the outermost frame. The test comes after the report so that
        // this frame is still listed.
        if (frame.AddrReturn.Offset == 0)
            break;
    }
    // Each break above leads here, so the caller's reader and data are not kept beyond the walk.
    currentReader = nullptr;
    currentReaderData = nullptr;
}
