// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A result file (CSV, JSON) that appears under its name only when complete:
// written to a temporary file beside it and renamed at the end. An existing
// file of that name stays as it was until then, and a run that cannot start
// leaves nothing behind.

#include <string>
#include <string_view>

namespace check {

class OutputFile {
public:
    OutputFile() = default;
    // Removes the temporary file unless it was committed.
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Creates the temporary file in path's directory. keepOnAbort: should
    // the process be ended at once by a second stop signal, what was written
    // so far (whole rows) takes the name; otherwise the file is removed.
    // False with error set when the file cannot be created.
    bool open(const std::string &path, bool keepOnAbort, std::string &error);
    bool isOpen() const { return descriptor_ >= 0; }
    const std::string &path() const { return path_; }

    // Writes all of text with one call where the system allows it, so that a
    // reader never sees half a row. False, with the reason kept, on failure;
    // later writes are then skipped.
    bool write(std::string_view text);
    // Closes the file and gives it its name. False with error set when any
    // write or the rename failed; the temporary file is then removed.
    bool commit(std::string &error);
    void discard() noexcept;

private:
    std::string path_;
    std::string temporaryPath_;
    std::string writeError_;
    int descriptor_ = -1;
};

}  // namespace check
