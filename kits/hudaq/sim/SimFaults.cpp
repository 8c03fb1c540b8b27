// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimFaults.h"

#include "ErrorLine.h"

#include "hudaq_sim_control.h"

namespace hudaqsim {

namespace {

// Translates between fault names and bits through a single table. parseFaults looks up each name
// of a '+' list and joins the bits into a mask, knownNames lists the names for its error message,
// and allFaults joins every bit of the table. An entry added to the table is therefore accepted,
// listed and counted in the full mask without further changes.
struct FaultName {
    std::string_view name;
    uint32_t bit;
};

constexpr FaultName faultNames[] = {
    {"nocard", HUDAQ_SIM_FAULT_NOCARD},     {"noresources", HUDAQ_SIM_FAULT_NORESOURCES},
    {"dmainfo", HUDAQ_SIM_FAULT_DMAINFO},   {"dmahang", HUDAQ_SIM_FAULT_DMAHANG},
    {"dmalate", HUDAQ_SIM_FAULT_DMALATE},   {"wrongid", HUDAQ_SIM_FAULT_WRONGID},
    {"stuckid", HUDAQ_SIM_FAULT_STUCKID},   {"resize", HUDAQ_SIM_FAULT_RESIZE},
    {"lostirq", HUDAQ_SIM_FAULT_LOSTIRQ},   {"oversize", HUDAQ_SIM_FAULT_OVERSIZE},
    {"smallregion", HUDAQ_SIM_FAULT_SMALLREGION}, {"badhandle", HUDAQ_SIM_FAULT_BADHANDLE},
    {"earlywait", HUDAQ_SIM_FAULT_EARLYWAIT},     {"spuriouswake", HUDAQ_SIM_FAULT_SPURIOUSWAKE},
    {"noreopen", HUDAQ_SIM_FAULT_NOREOPEN},       {"stall2", HUDAQ_SIM_FAULT_STALL2},
    {"nostop", HUDAQ_SIM_FAULT_NOSTOP},           {"selfclear", HUDAQ_SIM_FAULT_SELFCLEAR},
    {"noack", HUDAQ_SIM_FAULT_NOACK},             {"ackboth", HUDAQ_SIM_FAULT_ACKBOTH},
    {"dmashort", HUDAQ_SIM_FAULT_DMASHORT},       {"dmaover", HUDAQ_SIM_FAULT_DMAOVER},
    {"wrongframe", HUDAQ_SIM_FAULT_WRONGFRAME},   {"donestuck", HUDAQ_SIM_FAULT_DONESTUCK},
    {"tagignored", HUDAQ_SIM_FAULT_TAGIGNORED},   {"nocarry", HUDAQ_SIM_FAULT_NOCARRY},
    {"dmadrop", HUDAQ_SIM_FAULT_DMADROP},         {"onewaiter", HUDAQ_SIM_FAULT_ONEWAITER},
    {"nodual", HUDAQ_SIM_FAULT_NODUAL},           {"leakmap", HUDAQ_SIM_FAULT_LEAKMAP},
};

std::string knownNames()
{
    std::string names;
    for (const FaultName &f : faultNames) {
        if (!names.empty())
            names += ", ";
        names += f.name;
    }
    return names;
}

}  // namespace

std::optional<uint32_t> parseFaults(std::string_view text, std::string *error)
{
    uint32_t faults = 0;
    // Runs at least once and again after each '+', so an empty text or a trailing '+', as in
    // "dmahang+", yields an empty name and is refused.
    for (;;) {
        const size_t plus = text.find('+');
        // Compared exactly, without trimming: "dmahang + resize" fails on "dmahang " with its
        // blank.
        const std::string_view name = text.substr(0, plus);
        const FaultName *found = nullptr;
        for (const FaultName &f : faultNames)
            if (f.name == name)
                found = &f;
        if (!found) {
            *error = name.empty() ? std::string("an empty fault name")
                                  : "unknown fault " + quoted(name);
            *error += " (known: " + knownNames() + ")";
            // One unknown name refuses the whole list; the bits gathered so far are dropped.
            return std::nullopt;
        }
        // A name given twice just sets the same bit again.
        faults |= found->bit;
        // Must come before the text is shortened: npos + 1 is 0, which would remove nothing and
        // repeat the last name without end.
        if (plus == std::string_view::npos)
            return faults;
        text.remove_prefix(plus + 1);
    }
}

uint32_t allFaults()
{
    uint32_t all = 0;
    for (const FaultName &f : faultNames)
        all |= f.bit;
    return all;
}

}  // namespace hudaqsim
