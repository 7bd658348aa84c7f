#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/image/ImageFile.h"
#include "core/journal/Journal.h"

namespace orvane::core::journal {

// An operation that never ended: an edit, or the undo or redo of the edit it names.
struct Interrupted {
    std::string operation;  // the edit's, for an undo or redo too
    Kind kind = Kind::Edit;
    bool operator==(const Interrupted&) const = default;
};

// What opening an image found of an operation that never ended (the program was killed, the
// system stopped, a write failed and could not be taken back).
struct Recovery {
    std::vector<Interrupted> rolledBack;  // operations whose bytes were put back
    std::vector<Interrupted> leftAsIs;    // operations whose regions had changed since: untouched
    std::string error;                    // why what was interrupted could not be put back
    std::string notice;                   // a journal set aside on the way
    // Another process holds the image: what looks interrupted may be an edit being written
    // now, and nothing was looked into (nor said: opening the image fails as it does).
    bool busy = false;
    bool any() const {
        return !rolledBack.empty() || !leftAsIs.empty() || !error.empty() || !notice.empty();
    }
    // In a sentence or a few, in English, for the command line.
    std::string describe() const;
};

// Puts the image back as it was before each journaled operation that began and never ended,
// newest first, and marks it rolled back: the image then holds the old state or the new one,
// never a mix, and the history agrees with it. Bytes are put back only where every byte still
// holds what the entry found or what it wrote; otherwise the entry is marked left as it was.
// Cheap when nothing was interrupted (one look at the journal's end). `image` open for writing.
Recovery recover(ImageFile& image, const std::string& programDir);

// The same for an image not open yet: opened for writing only when the journal's end says an
// operation may have been interrupted.
Recovery recover(const std::string& imagePath, const std::string& programDir);

// The one other writer of the image besides an Edit: putting back an entry's before-bytes.
class Rollback {
public:
    static bool write(ImageFile& image, std::uint64_t position,
                      std::span<const std::uint8_t> bytes);
};

}  // namespace orvane::core::journal
