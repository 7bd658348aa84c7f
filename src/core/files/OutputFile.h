#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/Files.h"

namespace orvane::core {

// What a command that writes a file must never do to the user's files.
struct OutputRules {
    std::vector<std::string> inputs;  // the files the command reads: never its output
    bool force = false;               // replace a file of a disc image's size all the same
};

// Why `path` must not be written as an output under `rules`, in words that name the path;
// nothing when it may. Refused: any input of the command (through hard and symbolic links and
// any spelling of the path, whatever `force` says), an existing file of an accepted disc image
// size (unless `force`), and anything that is not a regular file (a directory, a pipe, a
// device). "-" (standard output) and the null device are always allowed.
std::optional<std::string> outputProblem(const std::string& path, const OutputRules& rules);

// An output file written safely: the bytes go to a private file beside the target, which is
// forced to the disk and renamed over the target only when complete. Until commit() succeeds
// the target is as it was, and a file that is never committed is removed, so that a failure
// leaves nothing behind (no empty or half-written file). "-" writes to standard output instead,
// and the null device is written straight.
class OutputFile {
public:
    // Checks `path` with outputProblem() and makes the private file; nothing, with the reason
    // in `error`, when either fails.
    static std::optional<OutputFile> create(const std::string& path, const OutputRules& rules,
                                            std::string& error);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    OutputFile(const OutputFile&) = delete;
    ~OutputFile();

    // Appends `bytes`; false when they could not be written (error() says why).
    bool write(std::span<const std::uint8_t> bytes);
    bool write(const std::string& text) {
        return write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
    // Syncs, checks the target once more (nothing may have taken its place meanwhile) and puts
    // the file in its place. False (error() says why) leaves the target as it was.
    bool commit();

    const std::string& error() const { return m_error; }

private:
    OutputFile(std::string path, OutputRules rules)
        : m_path(std::move(path)), m_rules(std::move(rules)) {}

    std::string m_path;
    OutputRules m_rules;
    std::string m_temp;  // the private file; empty for a stream
    std::optional<platform::File> m_file;
    std::FILE* m_stream = nullptr;  // standard output or the null device, written straight
    bool m_ownStream = false;
    std::uint64_t m_written = 0;
    bool m_done = false;
    std::string m_error;
};

// Removes the files in `dir` (ending in a separator, or empty) named `prefix`, a process number
// and a tail that `tailIsOurs` accepts, whose process is no longer running: the private files a
// killed command leaves, which it would have removed itself.
void removeFilesOfEndedProcesses(const std::string& dir, const std::string& prefix,
                                 const std::function<bool(std::string_view)>& tailIsOurs);

// The message for a file that is missing, a directory, not a regular file, locked, unreadable
// or not writable, naming the path: one vocabulary for every command.
std::string fileProblem(const std::string& path, platform::Failure failure);

}  // namespace orvane::core
