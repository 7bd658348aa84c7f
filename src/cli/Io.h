#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/files/OutputFile.h"
#include "core/platform/Files.h"
#include "core/tables/Sheet.h"

namespace orvane::cli {

// printf to standard output (say) and standard error (tell): a Windows console gets the text as
// UTF-16, so that Chinese and Japanese read right there; files and pipes get UTF-8 bytes.
void say(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
void tell(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

// "1 item", "3 items": `n` and the word for one or for many.
std::string counted(std::size_t n, const std::string& one, const std::string& many);

// Prints "orvane-cli: MESSAGE" on stderr and returns 1, the status of a refused command.
int fail(const std::string& message);

// The rules for an output of a command that reads `inputs`: never one of them, never one of
// the program's own files (the name lists, Location.ini), no disc image without --force.
core::OutputRules outputRules(std::vector<std::string> inputs, bool force);

// Writes `text` to `path` ("-": standard output) under `rules`; false, with the reason printed,
// when it was refused or failed (the old file then stays as it was).
bool writeOutput(const std::string& path, const core::OutputRules& rules, const std::string& text);

// A file read as a stream ("-": standard input), a piece at a time: a regular file or standard
// input only, and no more than `limit` bytes of either, whatever a file's size was when it was
// opened. One that is longer is refused, never read on into memory.
class InputFile : public core::tables::ByteSource {
public:
    // Nothing, with the reason printed, for anything else.
    static std::optional<InputFile> open(const std::string& path, std::size_t limit,
                                         const char* what);
    std::optional<std::size_t> read(std::span<char> into) override;
    std::optional<std::uint64_t> remaining() const override;

private:
    InputFile(std::string path, std::size_t limit, const char* what)
        : m_path(std::move(path)), m_limit(limit), m_what(what) {}
    std::optional<core::platform::File> m_file;  // none: standard input
    std::string m_path;
    std::size_t m_limit;
    const char* m_what;
    std::uint64_t m_read = 0;
    std::optional<std::uint64_t> m_size;  // a regular file's, as it was opened
};

// The whole of a file read as a stream ("-": standard input): a regular file or standard input
// only, at most `limit` bytes. Nothing, with the reason printed, otherwise.
std::optional<std::string> readInput(const std::string& path, std::size_t limit, const char* what);

}  // namespace orvane::cli
