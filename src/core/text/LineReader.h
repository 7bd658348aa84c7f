#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace orvane::core {

// Reads a code page 936 text file of the program directory one line at a time, as UTF-8 without
// its line end. Memory stays small whatever the file holds: a line longer than any the program
// expects is cut at 4,096 bytes, and no more than `budget` bytes are ever read, so that the time
// taken is bounded too. Only a regular file is opened (never a pipe that may not end).
class LineReader {
public:
    static constexpr std::size_t kLongestLine = 4096;

    // Nothing when there is no such regular file or it cannot be opened.
    static std::optional<LineReader> open(const std::string& path, std::size_t budget);
    // A budget that covers `lines` lines of the longest length.
    static constexpr std::size_t budgetFor(std::size_t lines) { return lines * (kLongestLine + 2); }

    // The next line, or nothing at the end of the file (or where it could not be read further).
    std::optional<std::string> next();
    // Whether a read failed (a failing disk): the lines given are then not all the file holds.
    bool failed() const { return std::ferror(m_file.get()) != 0; }

private:
    LineReader(FILE* file, std::size_t budget) : m_file(file, &std::fclose), m_budget(budget) {}
    std::unique_ptr<FILE, int (*)(FILE*)> m_file;
    std::size_t m_budget;
};

}  // namespace orvane::core
