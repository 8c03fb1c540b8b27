// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegularFile.h"

#include <string>

namespace {

// Puts a NameTakenBy into words, and into a std::error_code whose message uses them.
class NameTakenCategory : public std::error_category {
public:
    const char *name() const noexcept override { return "file name"; }
    std::string message(int value) const override
    {
        return std::string("the name is taken by ") + describe(static_cast<NameTakenBy>(value));
    }
};

}  // namespace

const char *describe(NameTakenBy what) noexcept
{
    switch (what) {
    case NameTakenBy::SymbolicLink:
        return "a symbolic link";
    case NameTakenBy::Directory:
        return "a directory";
    case NameTakenBy::SpecialFile:
        return "a special file";
    case NameTakenBy::OtherUser:
        return "a file of another user";
    case NameTakenBy::Nothing:
        break;
    }
    // Also reached by a value outside the enum, since message() casts any int.
    return "nothing";
}

std::error_code nameTakenError(NameTakenBy what) noexcept
{
    // Static, because error codes keep a pointer to their category and compare it by address.
    static const NameTakenCategory category;
    // Nothing is 0, so its code tests as no error.
    return {static_cast<int>(what), category};
}
