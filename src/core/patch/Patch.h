#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/patch/LzwCodec.h"

namespace orvane::core::patch {

inline constexpr std::uint64_t kFixedBlockOffset = 0xD39000;  // holds the class and item tables
inline constexpr std::size_t kFixedBlockBytes = 172'880;
// The expanded patch: the fixed block, then every region of the address list.
inline constexpr std::size_t kWorkFileBytes = 2'548'976;

inline constexpr const char* kPatchFileName = "OrvanePatch.dat";

// After the stream's last packet a patch carries a trailer: a zero count byte (where a reader
// that drains packets after the end code stops), the tag "ORVC", the format version and the
// CRC-32 of the expanded bytes, little-endian. The stream before it is what it always was.
inline constexpr std::uint8_t kTrailerTag[4] = {'O', 'R', 'V', 'C'};
inline constexpr std::uint8_t kTrailerVersion = 1;
inline constexpr std::size_t kTrailerBytes = 1 + 4 + 1 + 4;
// No valid patch is longer than this; an import reads no further.
inline constexpr std::size_t kLongestPatch = lzw::longestStream(kWorkFileBytes) + kTrailerBytes;

// What the user is told, word for word. A message about a file names it first, in the words
// every command uses for files ("PATH: no such file", "PATH: cannot be written (reason)");
// these are the tails that follow the patch's or the image's path.
namespace message {
inline constexpr const char* kOpenIso = "Open iso error";  // the editor's own, of a held image
inline constexpr const char* kReadIso = ": cannot be read: nothing was written";
inline constexpr const char* kBadAddressLine = "";  // a number line of the wrong length
inline constexpr const char* kCorruptPatch =
    ": patch file damaged or incomplete: nothing was written";
inline constexpr const char* kSameFile =
    ": the patch and the image are the same file: nothing was written";
inline constexpr const char* kWriteIso =
    ": cannot be written: the image was restored to what it held before";
inline constexpr const char* kWriteIsoPartly =
    ": cannot be written: the image could not be restored and may be partly patched";
// Followed by the reason; the import is an edit that must be undoable.
inline constexpr const char* kJournal = "Cannot write the undo journal, nothing was written: ";
// Followed by the size and the accepted sizes.
inline constexpr const char* kWrongSize = "Not an accepted disc image: ";
inline constexpr const char* kUnchecked =
    ": the patch carries no checksum and cannot be verified (made by an older export, or cut "
    "short): nothing was written";
}  // namespace message

struct PatchResult {
    bool ok = false;
    std::vector<std::string> messages;  // in the order they are shown; none on success
    bool checksummed = false;           // import: the patch carried a checksum, and it matched
};

using Progress = std::function<void(int percent)>;  // 0–99, once per region

struct PatchOptions {
    std::string patchPath{};  // empty: OrvanePatch.dat in the work directory
    Progress progress{};
    std::string_view addressList{};  // empty: the list compiled into the program
    // Export: replace a patch path that holds a file of a disc image's size (the image itself
    // is never replaced, whatever this says).
    bool force = false;
    // Import: the patch's name in the undo history, when not the file's own name.
    std::string name{};
    // Import: take a patch without the checksum trailer (made before patches carried one). Such
    // a patch can be checked by its length and end code only: a flipped bit or a cut trailer
    // goes unnoticed, so it is refused unless asked for.
    bool unchecked = false;
};

// Exports the fixed block and the regions of the address list from `imagePath` into the patch.
// The image must be of an accepted size and every byte must be read; the patch is written to a
// private file beside it and renamed over the old one only when complete. In the larger image
// every position lies 0xC0000000 further on.
PatchResult exportPatch(const std::string& imagePath, const std::string& workDir,
                        const PatchOptions& options = {});

// Writes a patch into `imagePath`. The patch is read (never more than a valid patch can be
// long), expanded and verified before the image is opened; every region is checked against the
// image and saved before the first write, in the undo journal of `workDir` (the program
// directory). A write that fails puts the saved bytes back.
PatchResult importPatch(const std::string& imagePath, const std::string& workDir,
                        const PatchOptions& options = {});

// A patch read and verified as an import reads it, to look at what it would write; nothing is
// written anywhere.
class PatchView {
public:
    // `bytes`, read from the image at `at` (from the image base), as they would be after the
    // import: what the patch writes there laid over them.
    void overlay(std::uint64_t at, std::span<std::uint8_t> bytes) const;
    bool checksummed() const { return m_checksummed; }

private:
    friend std::optional<PatchView> readPatch(const std::string&, const PatchOptions&,
                                              PatchResult&);
    // What the patch writes at `image` (from the image base), one stretch per region.
    struct Stretch {
        std::uint64_t image;
        std::vector<std::uint8_t> bytes;
    };
    std::shared_ptr<const std::vector<Stretch>> m_stretches;
    bool m_checksummed = false;
};
// Nothing, with the reasons in `r.messages`, where an import would refuse the patch.
std::optional<PatchView> readPatch(const std::string& patchPath, const PatchOptions& options,
                                   PatchResult& r);

// The patch file's bytes for an expansion of kWorkFileBytes: the stream and the trailer.
std::vector<std::uint8_t> makePatchStream(std::span<const std::uint8_t> work);

}  // namespace orvane::core::patch
