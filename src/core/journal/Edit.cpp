#include "core/journal/Edit.h"

#include <algorithm>
#include <ctime>

#include "core/journal/Recovery.h"

namespace orvane::core::journal {

Edit::Edit(ImageFile& image, std::string programDir, std::string operation, Kind kind,
           std::uint64_t target)
    : m_image(image), m_programDir(std::move(programDir)) {
    m_entry.kind = kind;
    m_entry.operation = std::move(operation);
    m_entry.target = target;
}

bool Edit::add(std::uint64_t position, std::span<const std::uint8_t> data) {
    return add(position, std::vector<std::uint8_t>(data.begin(), data.end()));
}

bool Edit::add(std::uint64_t position, std::vector<std::uint8_t>&& data) {
    Region r;
    r.position = position;
    r.before.resize(data.size());
    r.after = std::move(data);
    if (!m_image.read(position, r.before)) return false;
    add(std::move(r));
    return true;
}

void Edit::add(Region region) {
    const std::uint64_t start = region.position;
    const std::uint64_t end = start + region.after.size();
    if (region.before.size() != region.after.size() || start == end) return;
    // The staged regions this one overlaps: they never overlap each other, so they lie in a row
    // just before the first one that starts at or after `end`.
    std::vector<std::size_t> overlapping;
    for (auto it = m_byPosition.lower_bound(end); it != m_byPosition.begin();) {
        --it;
        const Region& r = m_entry.regions[it->second];
        if (r.position + r.after.size() <= start) break;
        overlapping.push_back(it->second);
    }
    if (overlapping.empty()) {
        // Written alone it would change nothing, and any later overlap wins over it anyway.
        if (region.before == region.after) return;
        m_byPosition[start] = m_entry.regions.size();
        m_entry.regions.push_back(std::move(region));
        return;
    }
    // One region over the union: the before bytes are the image's (from whichever region holds
    // them), the after bytes the staged ones with this region's laid over them last.
    std::uint64_t from = start;
    std::uint64_t to = end;
    for (std::size_t i : overlapping) {
        const Region& r = m_entry.regions[i];
        from = std::min(from, r.position);
        to = std::max<std::uint64_t>(to, r.position + r.after.size());
    }
    Region merged;
    merged.position = from;
    merged.before.resize(static_cast<std::size_t>(to - from));
    merged.after.resize(merged.before.size());
    auto lay = [&](const Region& r) {
        const auto at = static_cast<std::ptrdiff_t>(r.position - from);
        std::copy(r.before.begin(), r.before.end(), merged.before.begin() + at);
        std::copy(r.after.begin(), r.after.end(), merged.after.begin() + at);
    };
    for (std::size_t i : overlapping) {
        lay(m_entry.regions[i]);
        m_byPosition.erase(m_entry.regions[i].position);
        m_entry.regions[i] = Region{};
    }
    lay(region);
    // The merged region takes the place of the earliest staged one, keeping the staging order.
    const std::size_t slot = *std::min_element(overlapping.begin(), overlapping.end());
    m_entry.regions[slot] = std::move(merged);
    m_byPosition[from] = slot;
}

CommitResult Edit::commit() {
    CommitResult result;
    // Merged-away regions, and merges that came back to the image's bytes.
    std::erase_if(m_entry.regions, [](const Region& r) { return r.before == r.after; });
    m_byPosition.clear();
    const Recovery earlier = recover(m_image, m_programDir);
    result.notice = earlier.describe();
    result.rolledBackEarlier = !earlier.rolledBack.empty();
    if (!earlier.error.empty()) {
        // Nothing is laid over an operation that is still half in the image.
        result.journalFailed = true;
        result.error = earlier.error;
        return result;
    }
    if (m_entry.regions.empty()) {
        result.ok = true;
        return result;
    }
    if (!m_image.isAtPath()) {
        result.journalFailed = true;
        result.error =
            "another file has been put in the place of " + m_image.path() + " since it was opened";
        return result;
    }
    m_entry.time = static_cast<std::int64_t>(std::time(nullptr));
    const std::uint64_t size = m_image.size().value_or(0);
    std::string notice;
    auto journal = Writer::open(m_programDir, m_image.path(), size, result.error, notice);
    if (!notice.empty()) result.notice += (result.notice.empty() ? "" : "; ") + notice;
    if (!journal || !journal->append(m_entry, true)) {
        if (journal) result.error = "Journal: " + journal->error();
        result.journalFailed = true;
        return result;
    }
    const ImageFile::WriteKey key;
    std::size_t written = 0;
    bool ok = true;
    for (; ok && written < m_entry.regions.size(); ++written) {
        const Region& r = m_entry.regions[written];
        std::size_t bytes = 0;
        ok = m_image.write(r.position, r.after, key, &bytes);
        if (!ok && bytes == 0) break;  // this region is as it was
    }
    ok = ok && (!m_syncImage || m_image.sync());
    if (!ok) result.error = m_image.errorString();
    // Without its mark the entry would be rolled back at the next opening: the image is put
    // back now instead, so that what the user is told holds.
    const bool imageDone = ok && m_syncImage;
    if (ok && !journal->mark(m_entry.id, Kind::Done, m_syncImage)) {
        ok = false;
        result.error = "Journal: " + journal->error();
        written = m_entry.regions.size();
    }
    if (ok) {
        result.ok = journal->close();
        if (!result.ok) result.error = "Journal: " + journal->error();
        return result;
    }
    bool back = true;
    for (std::size_t i = 0; i < written; ++i) {
        const Region& r = m_entry.regions[i];
        if (m_image.write(r.position, r.before, key)) continue;
        // A write that fails may still leave the bytes as they were (a sparse image on a full
        // disk cannot fill a hole, which reads as the zeros it held anyway).
        std::vector<std::uint8_t> now(r.before.size());
        back = m_image.read(r.position, now) && now == r.before && back;
    }
    // Nothing written, nothing to force to the disk (a handle that cannot write may not sync).
    result.restored = back && (written == 0 || m_image.sync());
    // The journal says what happened; an entry left without a mark is tried again at the next
    // opening of the image.
    if (result.restored) journal->mark(m_entry.id, Kind::RolledBack, true);
    // Only the mark failed and the image could not be put back either: it holds the whole
    // operation, forced to the disk, which the next opening rolls back as it finds no mark.
    if (!result.restored && imageDone) {
        result.complete = true;
        for (const Region& r : m_entry.regions) {
            std::vector<std::uint8_t> now(r.after.size());
            result.complete = result.complete && m_image.read(r.position, now) && now == r.after;
        }
    }
    journal->close();
    return result;
}

std::string CommitResult::failure() const {
    if (journalFailed) return "cannot write the undo journal (" + error + "): nothing was written";
    if (complete)
        return "the journal could not record that the change ended (" + error +
               "): the image holds the whole change, which will be rolled back the next time the "
               "image is opened";
    return "writing the image failed (" + error + "); " +
           (restored ? "it was put back as it was" : "the image may be partly changed");
}

}  // namespace orvane::core::journal
