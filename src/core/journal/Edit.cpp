#include "journal/Edit.h"

#include <algorithm>
#include <ctime>

namespace orvane::core::journal {

Edit::Edit(ImageFile& image, std::string programDir, std::string operation, Kind kind,
           std::uint64_t target)
    : m_image(image), m_programDir(std::move(programDir)) {
    m_entry.kind = kind;
    m_entry.operation = std::move(operation);
    m_entry.target = target;
}

bool Edit::add(std::uint64_t position, std::span<const std::uint8_t> data) {
    Region r;
    r.position = position;
    r.before.resize(data.size());
    r.after.assign(data.begin(), data.end());
    if (!m_image.read(position, r.before)) return false;
    add(std::move(r));
    return true;
}

void Edit::add(Region region) {
    if (region.before != region.after) m_entry.regions.push_back(std::move(region));
}

CommitResult Edit::commit() {
    CommitResult result;
    if (m_entry.regions.empty()) {
        result.ok = true;
        return result;
    }
    m_entry.time = static_cast<std::int64_t>(std::time(nullptr));
    const std::uint64_t size = m_image.size().value_or(0);
    if (!append(m_programDir, m_image.path(), size, m_entry, result.error)) {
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
    if (ok) {
        result.ok = true;
        return result;
    }
    result.error = m_image.errorString();
    bool back = true;
    for (std::size_t i = 0; i < written; ++i) {
        const Region& r = m_entry.regions[i];
        back = m_image.write(r.position, r.before, key) && back;
    }
    // Nothing written, nothing to force to the disk (a handle that cannot write may not sync).
    result.restored = back && (written == 0 || m_image.sync());
    // The journal says what happened: the edit was taken back.
    Entry undone;
    undone.kind = Kind::Undo;
    undone.time = m_entry.time;
    undone.target = m_entry.id;
    undone.operation = "write failed, taken back: " + m_entry.operation;
    std::string ignored;
    if (result.restored) append(m_programDir, m_image.path(), size, undone, ignored);
    return result;
}

}  // namespace orvane::core::journal
