#include "CommandLine.h"

#include <cstring>

#include "AboutDialog.h"
#include "Pelvar_TestGui.h"
#include "logging/LogMessage.h"

void processCommandLine(int argc, char **argv, Pelvar_TestGui &window, QString &localeName)
{
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        LogMessage(Debug, "Command line argument %s.", argument).send();
        if (std::strcmp(argument, "--config") == 0 || std::strcmp(argument, "-c") == 0) {
            // Decoded as the file system encodes names, so that the file
            // named by these bytes is the one opened.
            if (i + 1 < argc)
                window.checkConfigurationFile(QString::fromLocal8Bit(argv[++i]));
        } else if (std::strcmp(argument, "-L") == 0) {
            if (i + 1 < argc)
                localeName = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argument, "--version") == 0) {
            runAboutDialog(&window);
        }
    }
}
