#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/journal/Format.h"
#include "core/platform/Files.h"

// The journal file itself, as the writer and the reader share it: where it lies, how it is
// opened, and how it is made, replaced and set aside whole.
namespace orvane::core::journal {

// The image's full path, as the journal's header names it and its file name is hashed from.
std::string absolute(const std::string& path);

// The journal is the program's own file: never opened through a link, a pipe or a device.
platform::OpenOptions journalOptions();

// The folder `path` lies in.
std::string directoryOf(const std::string& path);

// Keeps an unusable journal under a new name beside it; the name, or empty when it could not
// be moved.
std::string setAside(const std::string& path);

// A new journal at `path`: its header alone, put in place in one step.
bool startJournal(const std::string& path, const format::Header& header, std::string& error);

// A first-version journal in the current form, its entries (up to `end`) carried over as done;
// `old` is closed on the way.
bool carryOver(const std::string& path, platform::File& old, const format::Header& header,
               std::uint64_t end, std::string& error);

// The journal of the image, opened to be read; nothing where there is none. `fullImagePath`,
// where given, gets the image's full path the journal was looked up by.
std::optional<platform::File> openToRead(const std::string& programDir,
                                         const std::string& imagePath,
                                         std::string* fullImagePath = nullptr);

}  // namespace orvane::core::journal
