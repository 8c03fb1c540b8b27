#pragma once
// A function in a module built without debug information.

extern "C" int noDebugInfoFunction(int value);
