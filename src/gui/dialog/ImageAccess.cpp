/*
 * Opens the disc image, checks its size and writes journaled changes to it, turning failures into
 * message boxes. openImageOrTell runs recovery, opens the file, then checks its size against the
 * base offset held in the ImageContext; an empty result means the user has already been told. The
 * open file then goes to writeImageOrTell, whose single-run form wraps its bytes for the multi-run
 * form, where the commit is made. One write observer, shared by all windows, hears of successful
 * writes that introduced findings.
 */
#include "gui/dialog/ImageAccess.h"

#include <QStringList>

#include "core/image/ImageSize.h"
#include "core/journal/Edit.h"
#include "core/journal/Recovery.h"
#include "gui/dialog/UiServices.h"

namespace orvane::gui {

std::optional<QString> sizeProblem(const core::ImageContext& image, const core::ImageFile& file) {
    const std::uint64_t size = file.size().value_or(0);
    const std::int64_t base = core::baseOffsetForSize(size);
    // The sign is tested before the cast: a negative base, meaning a size that is not accepted,
    // would turn into a huge unsigned offset.
    if (base >= 0 && static_cast<std::uint64_t>(base) == image.baseOffset()) return std::nullopt;
    // Refused rather than read at a base offset that does not belong to the file.
    return QString::fromUtf8(base < 0 ? kWrongSizeMessage : kSizeChangedMessage).arg(size);
}

namespace {

// The operations of one kind, as the messages list them.
QString joined(const std::vector<core::journal::Interrupted>& operations,
               core::journal::Kind kind) {
    // Stays empty when no operation has this kind, which recoverOrTell takes as nothing to say.
    // Two edits A and B and an undo C give "A、B" for Kind::Edit.
    QStringList names;
    for (const auto& op : operations) {
        if (op.kind == kind) names << QString::fromStdString(op.operation);
    }
    return names.join(QStringLiteral("、"));
}

}  // namespace

void recoverOrTell(QWidget* owner, const core::ImageContext& image) {
    if (image.imagePath().empty()) return;
    const core::journal::Recovery r = core::journal::recover(image.imagePath(), image.programDir());
    using core::journal::Kind;
    // The list pointers point into r, so the table must not outlive it.
    struct Said {
        const std::vector<core::journal::Interrupted>* list;
        Kind kind;
        const char* message;
    };
    const Said said[] = {{&r.rolledBack, Kind::Edit, kInterruptedRolledBackMessage},
                         {&r.rolledBack, Kind::Undo, kInterruptedUndoRolledBackMessage},
                         {&r.rolledBack, Kind::Redo, kInterruptedRedoRolledBackMessage},
                         {&r.leftAsIs, Kind::Edit, kInterruptedLeftMessage},
                         {&r.leftAsIs, Kind::Undo, kInterruptedUndoLeftMessage},
                         {&r.leftAsIs, Kind::Redo, kInterruptedRedoLeftMessage}};
    for (const Said& s : said) {
        const QString names = joined(*s.list, s.kind);
        if (!names.isEmpty()) ui().message(owner, QString::fromUtf8(s.message).arg(names));
    }
    if (!r.error.empty())
        ui().message(
            owner,
            QString::fromUtf8(kInterruptedFailedMessage).arg(QString::fromStdString(r.error)));
    if (!r.notice.empty())
        ui().message(
            owner,
            QString::fromUtf8(kJournalSetAsideMessage).arg(QString::fromStdString(r.notice)));
}

std::optional<core::ImageFile> openImageOrTell(QWidget* owner, const core::ImageContext& image,
                                               core::OpenMode mode) {
    // Recovery comes before the open, so the caller reads the bytes as they stand after any
    // rollback.
    recoverOrTell(owner, image);
    auto file = core::ImageFile::open(image.imagePath(), mode);
    if (!file) {
        ui().message(owner, QString::fromUtf8(kImageMissingMessage));
        return file;
    }
    if (const auto problem = sizeProblem(image, *file)) {
        // Emptying the optional is what tells the caller of the refusal; the message text is held
        // separately in problem.
        file.reset();
        ui().message(owner, *problem);
    }
    return file;
}

bool writeImageOrTell(QWidget* owner, const core::ImageContext& image, core::ImageFile& file,
                      std::uint64_t position, std::span<const std::uint8_t> bytes,
                      const std::string& operation) {
    return writeImageOrTell(owner, image, file, {{position, {bytes.begin(), bytes.end()}}},
                            operation);
}

namespace {
WriteObserver& writeObserver() {
    // Built on first use, so an observer can be set even during static initialisation.
    static WriteObserver observer;
    return observer;
}
}  // namespace

void setWriteObserver(WriteObserver observer) { writeObserver() = std::move(observer); }

bool writeImageOrTell(QWidget* owner, const core::ImageContext& image, core::ImageFile& file,
                      const std::vector<ImageWrite>& writes, const std::string& operation) {
    // What the write introduces, read before it is made (the records as they are, and as they
    // will be), for the notice after it.
    std::optional<core::check::Impact> impact;
    // Without an observer the extra reads are skipped. With one, this must run before the commit,
    // since the reader takes the old bytes from the live file.
    if (writeObserver()) {
        std::vector<core::check::Write> changes;
        for (const ImageWrite& w : writes) changes.push_back({w.position, w.bytes});
        impact = core::check::impactOfWrites(
            [&file](std::uint64_t at, std::span<std::uint8_t> bytes) {
                return file.read(at, bytes);
            },
            image.baseOffset(), image.programDir(), changes);
    }
    core::journal::Edit edit(file, image.programDir(), operation);
    edit.setSyncImage(false);  // a few records: the journal entry must reach the disk first
    for (const ImageWrite& w : writes) {
        // One run that cannot be added gives up the whole set, as commit is then never reached.
        if (!edit.add(w.position, w.bytes)) {
            ui().message(owner, QString::fromUtf8(kImageMissingMessage));
            return false;
        }
    }
    const core::journal::CommitResult result = edit.commit();
    // Shown before the result is looked at, because a notice can accompany success or failure.
    if (!result.notice.empty())
        ui().message(
            owner,
            QString::fromUtf8(kJournalSetAsideMessage).arg(QString::fromStdString(result.notice)));
    if (result.ok) {
        // The observer is tested again since calling an empty std::function throws.
        if (impact && !impact->introduced.empty() && writeObserver())
            writeObserver()(owner, *impact);
        return true;
    }
    // The first flag that holds decides. With only complete set, the image holds all the new
    // bytes, yet false is returned because the next opening rolls them back.
    const char* text = result.journalFailed ? kJournalFailedMessage
                       : result.restored    ? kWriteFailedRestoredMessage
                       : result.complete    ? kWriteCompleteUnmarkedMessage
                                            : kWriteFailedMessage;
    ui().message(owner, QString::fromUtf8(text).arg(QString::fromStdString(result.error)));
    return false;
}

}  // namespace orvane::gui
