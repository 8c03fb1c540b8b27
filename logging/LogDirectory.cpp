#include "LogDirectory.h"

namespace {
constexpr char TrailingJunk[] = " \t\n\r\\/";
}

std::string withoutTrailingJunk(const char *text)
{
    std::string result = text != nullptr ? text : "";
    const std::size_t end = result.find_last_not_of(TrailingJunk);
    result.erase(end == std::string::npos ? 0 : end + 1);
    return result;
}

std::string logDirectory(const char *requested)
{
    std::string directory = withoutTrailingJunk(requested);
    if (!isDirectory(directory))
        return temporaryDirectory();
    return directory + DirectorySeparator;
}
