/*
 * Computes four digests of an image in one sequential read. The calling thread reads pieces into a
 * ring of slots, and four worker threads each take every piece in order; a slot is refilled only
 * once all four are done with it. The mutex guards the counters, while the bytes are handled
 * outside it, kept apart by those counters. The workers must be joined before the digests are
 * finished.
 */
#include "core/image/ImageHash.h"

#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/base/Crc32.h"
#include "core/platform/Hash.h"

namespace orvane::core {

namespace {

// The pieces read and not yet taken by every digest: the reader fills slot n % kSlots once all
// four digests are done with the piece before it there.
constexpr std::size_t kSlots = 6;
// Must equal the number of threads hashImage starts: with more threads a slot could be refilled
// while one still reads it, with fewer the reader would wait forever.
constexpr int kDigests = 4;

struct Ring {
    std::array<std::vector<std::uint8_t>, kSlots> bytes;
    std::array<std::size_t, kSlots> filled{};
    std::array<int, kSlots> pending{};  // digests still to take the piece in the slot
    std::uint64_t pieces = 0;           // pieces put in so far
    bool ended = false;
    std::mutex mutex;
    std::condition_variable changed;

    // Each digest's loop: the pieces in order until the reader says there are no more.
    template <class Take>
    void consume(Take&& take) {
        for (std::uint64_t n = 0;; ++n) {
            const std::size_t slot = static_cast<std::size_t>(n % kSlots);
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return pieces > n || ended; });
                // Tested on the count and not on `ended`, so pieces still waiting at the end are
                // taken first.
                if (pieces <= n) return;
            }
            take(std::span<const std::uint8_t>(bytes[slot].data(), filled[slot]));
            std::lock_guard lock(mutex);
            // Reader and digests wait on the same condition, so all are woken; waking just one
            // could pick a digest and leave the reader asleep.
            if (--pending[slot] == 0) changed.notify_all();
        }
    }
};

}  // namespace

std::optional<ImageDigests> hashImage(ImageFile& file, std::uint64_t size,
                                      const std::function<void(std::uint64_t done)>& progress,
                                      std::string& error) {
    Ring ring;
    for (auto& b : ring.bytes) b.resize(kHashPiece);
    std::uint32_t crc = 0;
    platform::Hasher md5(platform::HashKind::Md5), sha1(platform::HashKind::Sha1),
        sha256(platform::HashKind::Sha256);
    std::vector<std::thread> workers;
    workers.emplace_back(
        [&] { ring.consume([&](std::span<const std::uint8_t> b) { crc = crc32(b, crc); }); });
    for (platform::Hasher* h : {&md5, &sha1, &sha256})
        workers.emplace_back(
            [&ring, h] { ring.consume([h](std::span<const std::uint8_t> b) { h->update(b); }); });

    bool readFailed = false;
    for (std::uint64_t at = 0, n = 0; at < size; ++n) {
        const std::size_t slot = static_cast<std::size_t>(n % kSlots);
        {
            std::unique_lock lock(ring.mutex);
            // Piece 6 goes into slot 0 again, and so waits until all four digests have finished
            // piece 0.
            ring.changed.wait(lock, [&] { return ring.pending[slot] == 0; });
        }
        const auto length =
            static_cast<std::size_t>(std::min<std::uint64_t>(kHashPiece, size - at));
        if (!file.read(at, std::span(ring.bytes[slot].data(), length))) {
            readFailed = true;
            break;
        }
        {
            std::lock_guard lock(ring.mutex);
            ring.filled[slot] = length;
            ring.pending[slot] = kDigests;
            ++ring.pieces;
        }
        ring.changed.notify_all();
        at += length;
        if (progress) progress(at);
    }
    {
        // Reached after a failed read too: the workers must leave their loops and be joined, as
        // destroying a joinable std::thread ends the program.
        std::lock_guard lock(ring.mutex);
        ring.ended = true;
    }
    ring.changed.notify_all();
    for (std::thread& t : workers) t.join();
    if (readFailed) {
        error = "the image could not be read to its end";
        return std::nullopt;
    }
    ImageDigests out;
    // Highest byte first, so that the hex reads as the number itself: 0x0A1B2C3D gives 0a1b2c3d.
    const std::array<std::uint8_t, 4> crcBytes = {
        static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
        static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)};
    out.crc32 = platform::hexDigits(crcBytes);
    const auto m = md5.finish(), s1 = sha1.finish(), s2 = sha256.finish();
    if (m.empty() || s1.empty() || s2.empty()) {
        error = "the system's digest library failed";
        return std::nullopt;
    }
    out.md5 = platform::hexDigits(m);
    out.sha1 = platform::hexDigits(s1);
    out.sha256 = platform::hexDigits(s2);
    return out;
}

}  // namespace orvane::core
