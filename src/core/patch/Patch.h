#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::core::patch {

inline constexpr std::uint64_t kFixedBlockOffset = 0xD39000;  // holds the class and item tables
inline constexpr std::size_t kFixedBlockBytes = 172'880;
inline constexpr std::size_t kWorkFileBytes = 2'548'976;

inline constexpr const char* kPatchFileName = "OrvanePatch.dat";
inline constexpr const char* kWorkFileName = "Backup.dat";
inline constexpr const char* kAddressFileName = "Temp.dat";

// What the user is told, word for word.
namespace message {
inline constexpr const char* kOpenIso = "Open iso error";
inline constexpr const char* kBackupFile = "Write backup file error";
inline constexpr const char* kLoadAddress = "Load Address error";
inline constexpr const char* kReadAddress = "Read Address Fail!";
inline constexpr const char* kCreateAddress = "Create Address File Fail!";
inline constexpr const char* kBadAddressLine = "";  // a number line of the wrong length
inline constexpr const char* kCorruptPatch =
    "Patch file damaged or incomplete: nothing was written";
inline constexpr const char* kWriteIso = "Write iso error: the image may be partly patched";
inline constexpr const char* kWritePatch = "Write patch file error";
}  // namespace message

struct PatchResult {
    bool ok = false;
    std::vector<std::string> messages;  // in the order they are shown; none on success
};

using Progress = std::function<void(int percent)>;  // 0–99, once per region

struct PatchOptions {
    std::string patchPath;  // empty: OrvanePatch.dat in the work directory
    Progress progress;
    std::string_view addressList;  // empty: the list compiled into the program
};

// Exports the regions of the address list from `imagePath` into the patch file, through the
// work files Temp.dat and Backup.dat in `workDir`, which it deletes again. In the larger image
// every position lies 0xC0000000 further on.
PatchResult exportPatch(const std::string& imagePath, const std::string& workDir,
                        const PatchOptions& options = {});

// Writes a patch back into `imagePath`. The patch is expanded and checked (2,548,976 bytes,
// ended by its end code), and the whole address list read, before any byte goes into the image;
// without a patch file, a complete Backup.dat left in `workDir` is used instead.
PatchResult importPatch(const std::string& imagePath, const std::string& workDir,
                        const PatchOptions& options = {});

}  // namespace orvane::core::patch
