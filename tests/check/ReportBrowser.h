// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A report page as its readers get it: opened in headless Chromium with the
// network off (its console lines and the page's own requests), and checked
// by tidy.

#include "CheckProcess.h"

#include <filesystem>
#include <string>
#include <vector>

// Chromium on page with the arguments what: no network (a network
// namespace of its own), a fresh profile, nothing of its own fetched.
CommandEnd chromium(const ScratchDirectory &dir, const std::filesystem::path &page, std::vector<std::string> what);

struct PageCheck {
    std::vector<std::string> consoleLines;
    std::vector<std::string> requests;  // the page's own
    std::string dom;
};

PageCheck openedInBrowser(const ScratchDirectory &dir, const std::filesystem::path &page);

// tidy's errors and warnings on the page: exit code 0 and no output when none.
CommandEnd tidy(const std::filesystem::path &page);
