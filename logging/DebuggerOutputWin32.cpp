#include "DebuggerOutput.h"

#include <windows.h>

void outputDebugString(const char *text) noexcept
{
    OutputDebugStringA(text);
}
