// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A result file (CSV, JSON) that appears under its name only when complete:
// written to a temporary file beside it, made durable, and renamed at the
// end. An existing file of that name stays as it was until then, and a run
// that cannot start leaves nothing behind. A name that is a link is never
// replaced: the file it leads to is.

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

    // Creates the temporary file in the directory of the file path names
    // (through any links). keepOnAbort: should the process be ended at once
    // by a second stop signal, what was written so far (whole rows) takes
    // the name; otherwise the file is removed. False with error set when
    // the file cannot be created.
    bool open(const std::string &path, bool keepOnAbort, std::string &error);
    bool isOpen() const { return descriptor_ >= 0; }
    // Whether a temporary file is held, open or sealed.
    bool pending() const { return !temporaryPath_.empty(); }
    const std::string &path() const { return path_; }

    // Writes all of text with one call where the system allows it, so that a
    // reader never sees half a row. False, with the reason kept, on failure;
    // later writes are then skipped.
    bool write(std::string_view text);
    // Replaces all that was written with text, reopening a sealed file: for
    // an output rendered again.
    bool rewrite(std::string_view text);
    // Writes the file through to the disk and closes it; the name is checked
    // again. False with error set when any write, the sync or the close
    // failed, or the name may no longer be written; the temporary file is
    // then removed.
    bool seal(std::string &error);
    // Seals the file unless it is sealed, then gives it its name, durably.
    // False with error set on failure; the temporary file is then removed.
    bool commit(std::string &error);
    void discard() noexcept;

private:
    bool fail(std::string &error);

    std::string path_;
    std::string target_;  // path_, or the file its links lead to
    std::string temporaryPath_;
    std::string writeError_;
    int descriptor_ = -1;
};

}  // namespace check
