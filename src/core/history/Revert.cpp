/*
 * Puts one record, or one field of it, back to what it was at a point in history, as a new
 * journaled edit. The table is read twice through the same file: once as it is, once with the
 * older bytes laid over it. The record is looked up by key on both sides, the bytes to write are
 * built from the older side, and they are committed only if they differ from the present ones. The
 * refusals all come before the edit is built, so they leave the record as it was.
 */
#include "core/history/Revert.h"

#include "core/history/Timeline.h"
#include "core/image/ImageFile.h"
#include "core/tables/Compare.h"
#include "core/tables/TableImage.h"
#include "core/tables/TableOps.h"

namespace orvane::core::history {

using namespace orvane::core::tables;

RevertResult revert(const std::string& imagePath, const std::string& programDir, const Table& table,
                    const std::string& key, const std::string& point, const std::string& field) {
    RevertResult result;
    auto image = openImageForHistory(imagePath, programDir, result.notice, result.error);
    if (!image) return result;
    const std::uint64_t size = image->file.size().value_or(0);
    const std::uint64_t base = image->base;
    const std::string named = pointName(point);
    std::string why, lasting;
    const auto then = overlayAt(programDir, imagePath, size, point, why, &lasting);
    if (!then) {
        result.error = why + "; nothing was changed";
        return result;
    }
    ImageFile& file = image->file;
    const ReadSource now = [&file](std::uint64_t at, std::span<std::uint8_t> out) {
        return file.read(at, out);
    };
    // Reads through the overlay and falls back on the present image, so `then` and `file` must
    // outlive this source.
    const ReadSource atPoint = [&](std::uint64_t at, std::span<std::uint8_t> out) {
        return then->read(now, at, out);
    };
    auto nowSide = readSide(table, now, base, programDir);
    auto thenSide = readSide(table, atPoint, base, programDir);
    if (!nowSide || !thenSide) {
        result.error = "the image could not be read; nothing was changed";
        return result;
    }
    // Each side has its own table, and the key is looked up in each, since one key may have a
    // different index, or none, on the other side.
    const Table& current = nowSide->table();
    const Table& earlierTable = thenSide->table();
    const auto index = current.indexOfKey(key);
    if (!index) {
        result.error = table.name + ": '" + key + "' is not " + current.keyRange();
        return result;
    }
    const auto thenIndex = earlierTable.indexOfKey(key);
    if (!thenIndex) {
        result.error =
            table.name + " " + key + " was not in the image at " + named + "; nothing was changed";
        return result;
    }
    const auto runs = current.regions(*index), thenRuns = earlierTable.regions(*thenIndex);
    bool samePlace = runs.size() == thenRuns.size();
    // The older bytes are written at the present runs, so the runs must match one by one in offset
    // and length; an equal total would not do.
    for (std::size_t i = 0; samePlace && i < runs.size(); ++i)
        samePlace = runs[i].offset == thenRuns[i].offset && runs[i].length == thenRuns[i].length;
    if (!samePlace) {
        result.error = table.name + " " + key + " lies elsewhere in the image than at " + named +
                       "; nothing was changed";
        return result;
    }
    const auto bytesNow = nowSide->data.record(*index);
    const auto bytesThen = thenSide->data.record(*thenIndex);
    // Without a field the whole older record is wanted.
    std::vector<std::uint8_t> wanted(bytesThen.begin(), bytesThen.end());
    if (!field.empty()) {
        const int f = current.fieldIndex(field);
        if (f < 0) {
            result.error = table.name + " has no field '" + field + "'";
            return result;
        }
        const Values valuesNow = current.decode(*index, bytesNow);
        // Starts from the present values and takes over a single one, so that the other fields
        // keep changes made since the point.
        Values values = valuesNow;
        const Values valuesThen = earlierTable.decode(*thenIndex, bytesThen);
        const auto fi = static_cast<std::size_t>(f);
        if (valuesNow[fi] == kAbsent || valuesThen[fi] == kAbsent) {
            result.error = table.name + " " + key + " has no " + field + "; nothing was changed";
            return result;
        }
        values[fi] = valuesThen[fi];
        ApplyPlan plan;
        planRecord(plan, current, *index, bytesNow, valuesNow, values);
        // No new record means the field already has the older value: success, without a journal
        // entry.
        if (plan.newRecords.empty()) {
            result.ok = true;
            return result;
        }
        wanted = std::move(plan.newRecords.front());
    }
    // Bytes that show no difference end here too, so reverting twice in a row adds no second edit.
    const auto change = compareRecords(current, *index, bytesNow, current, *index, wanted);
    if (!change) {
        result.ok = true;
        return result;
    }
    // Named by what the point stays (an edit's number moves on as edits are added).
    journal::Edit edit(
        image->file, programDir,
        "revert " + table.name + " " + key + (field.empty() ? "" : " " + field) + " to " + lasting);
    // Where the current run begins in the record's bytes, which hold its runs joined together.
    // With runs of 4 and 6 bytes, the first takes bytes 0 to 3 and the second 4 to 9.
    std::size_t at = 0;
    for (const tables::Region& run : runs) {
        journal::Region r;
        // Run offsets are relative to the game data, while journal regions take absolute
        // positions.
        r.position = base + run.offset;
        r.before.assign(bytesNow.begin() + static_cast<std::ptrdiff_t>(at),
                        bytesNow.begin() + static_cast<std::ptrdiff_t>(at + run.length));
        r.after.assign(wanted.begin() + static_cast<std::ptrdiff_t>(at),
                       wanted.begin() + static_cast<std::ptrdiff_t>(at + run.length));
        edit.add(std::move(r));
        at += run.length;
    }
    result.commit = edit.commit();
    if (!result.commit->notice.empty())
        result.notice += (result.notice.empty() ? "" : "; ") + result.commit->notice;
    // Success needs both the commit and the close. If only the close fails, the change is still
    // listed below, because the commit went through; a failed commit is told by result.commit, not
    // by an error set here.
    result.ok = result.commit->ok && image->file.close();
    if (result.commit->ok && !result.ok) result.error = "closing the image failed";
    if (result.commit->ok) result.changed.push_back(describe(current, *change));
    return result;
}

}  // namespace orvane::core::history
