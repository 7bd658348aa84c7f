/*
 * Sets one or more mods against the image in use, shows each changed field as a row, and writes
 * the ticked rows back as one operation. A path is read into a Mod by readMod(), reload() computes
 * the Mod's rows against the image and merges them by field into m_shown, showRows() builds the
 * tree from m_shown, and narrow() hides what the filter excludes. m_shown holds pointers into the
 * rows of m_mods, so after a change to m_mods, reload() must run before m_shown is used again.
 * Tree items carry their index in m_shown, which is how a click or a tick finds its field after
 * sorting. applyChosen() checks the picked values against the image again before it writes, then
 * reloads.
 */
#include "gui/app/Review.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>
#include <tuple>

#include "core/image/ImageSize.h"
#include "core/patch/Patch.h"
#include "core/platform/Files.h"
#include "core/tables/Query.h"
#include "gui/dialog/ImageAccess.h"
#include "gui/dialog/ToolWindow.h"
#include "gui/dialog/UiServices.h"

namespace orvane::gui {

namespace {

using core::tables::ReviewRow;
using core::tables::ReviewState;

// No changeset comes near this; a file far larger is no mod to review.
constexpr qint64 kLargestChangeset = 64 << 20;

QString stateLabel(ReviewState state) {
    switch (state) {
        case ReviewState::New:
            return QStringLiteral("新改动");
        case ReviewState::Already:
            return QStringLiteral("已相同");
        case ReviewState::Conflict:
            return QStringLiteral("冲突");
        case ReviewState::OwnEdit:
            return QStringLiteral("将覆盖本镜像自己的修改");
    }
    // Reached only by a value outside the four states, which gets an empty label.
    return {};
}

QString problemLines(const std::vector<core::tables::Problem>& problems) {
    QStringList lines;
    for (const auto& p : problems) lines << QString::fromStdString(core::tables::describe(p));
    return lines.join(QLatin1Char('\n'));
}

// The returned reader keeps a reference to `file`, not a copy, so it must not be used after the
// ImageFile is closed or destroyed.
core::tables::ReadSource readerOf(core::ImageFile& file) {
    return
        [&file](std::uint64_t at, std::span<std::uint8_t> bytes) { return file.read(at, bytes); };
}

}  // namespace

CReview::CReview(QWidget* owner, core::ImageContext& image, Changed changed, GoTo goTo)
    : QWidget(owner), m_image(image), m_changed(std::move(changed)), m_goTo(std::move(goTo)) {
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("改动集"));
    m_heading = new QLabel(this);
    m_heading->setWordWrap(true);
    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(QStringLiteral("筛选（表、记录、字段、值或状态）"));
    m_filter->setClearButtonEnabled(true);
    m_table = new QTreeWidget(this);
    m_table->setRootIsDecorated(false);
    m_table->setUniformRowHeights(true);
    m_table->setHeaderLabels({QStringLiteral("表"), QStringLiteral("记录"), QStringLiteral("字段"),
                              QStringLiteral("本镜像"), QStringLiteral("原值"),
                              QStringLiteral("新值"), QStringLiteral("状态")});
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(-1, Qt::AscendingOrder);  // the mod's own order until a header is clicked
    m_apply = new QPushButton(QString::fromUtf8(kApplyChosen), this);
    m_add = new QPushButton(QString::fromUtf8(kAddToOrder), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    connect(m_filter, &QLineEdit::textChanged, this, [this] { narrow(); });
    connect(m_apply, &QPushButton::clicked, this, &CReview::applyChosen);
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (const auto chosen = ui().openFile(this, QString::fromUtf8(kReviewFilter)))
            addPath(*chosen);
    });
    // Closing only hides the window: the mods, ticks and picks are still there when it is shown
    // again without a reload.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_table, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // The stored number is the index in m_shown, not the position on screen, which changes
        // with sorting. The bound check covers an index that m_shown no longer has.
        const auto row = item->data(kReviewTable, Qt::UserRole).toULongLong();
        if (m_goTo && row < m_shown.size()) m_goTo(*m_shown[row].first);
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_apply);
    buttons->addWidget(m_add);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_heading);
    layout->addWidget(m_filter);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
    resize(820, 420);
}

bool CReview::open() {
    // A cancelled file dialog gives false without a message, since openPath() is not called.
    const auto chosen = ui().openFile(this, QString::fromUtf8(kReviewFilter));
    return chosen && openPath(*chosen);
}

// Decides what the file is by trying the kinds in turn: first by size as an image, then as a
// sheet, then as a patch. A refusal is reported here, so callers only have to stop. The Mod comes
// back with empty rows, which reload() fills.
std::optional<CReview::Mod> CReview::readMod(const QString& path) {
    const std::string file = path.toStdString();
    const QString name = QFileInfo(path).fileName();
    auto refuse = [&](const QString& why) {
        ui().message(this, QString::fromUtf8(kReviewUnreadableMessage).arg(name, why));
        return std::optional<Mod>();
    };
    // The image in use is turned away before its size is looked at, because it would otherwise be
    // taken for a second image. With no image path set there is nothing to compare with.
    if (!m_image.imagePath().empty() && core::platform::sameFile(file, m_image.imagePath())) {
        ui().message(this, QString::fromUtf8(kReviewSameFileMessage).arg(name));
        return std::nullopt;
    }
    const QFileInfo info(path);
    if (!info.isFile()) return refuse(QStringLiteral("不是文件"));
    std::optional<core::tables::Sheet> mod;
    bool beforeIsReference = false;
    // A negative offset means the size is not that of an image, and sends the file on to the sheet
    // and patch readers.
    const std::int64_t imageBase = core::baseOffsetForSize(static_cast<std::uint64_t>(info.size()));
    if (imageBase >= 0) {
        // A second image: its own edits, against its reference copies.
        auto other = core::ImageFile::open(file, core::OpenMode::Read);
        if (!other) return refuse(QString::fromUtf8(kImageMissingMessage));
        mod = core::tables::imageChanges(readerOf(*other), static_cast<std::uint64_t>(imageBase),
                                         m_image.programDir());
        if (!mod) return refuse(QStringLiteral("读取失败"));
    } else {
        std::string sheetError;
        QFile in(path);
        // A file of up to 64 << 20 = 67108864 bytes is tried as a sheet. A larger one, or one that
        // cannot be opened here, goes straight to the patch reader with sheetError still empty.
        if (info.size() <= kLargestChangeset && in.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = in.readAll();
            if (auto sheet = core::tables::readSheet(
                    std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                    sheetError)) {
                // A sheet that parses but holds another table is refused at once and not tried as
                // a patch, so the user learns which table it is.
                if (sheet->table != core::tables::kChangeset)
                    return refuse(QStringLiteral("这是表格 %1 的导出，不是改动集")
                                      .arg(QString::fromStdString(sheet->table)));
                mod = std::move(*sheet);
            }
        }
        if (!mod) {
            // A patch, laid over the image in use: its fields against the image's reference
            // copies.
            core::patch::PatchOptions options;
            core::patch::PatchResult result;
            const auto view = core::patch::readPatch(file, options, result);
            if (!view) {
                // Neither reader took the file, so one of two reasons has to be chosen. For
                // "mod.json" with a syntax error the sheet reader's message is shown; for
                // "mod.dat" it is the patch reader's first message, or an empty reason if it gave
                // none.
                const std::string why =
                    !sheetError.empty() && !path.endsWith(QLatin1String(".dat"))
                        ? sheetError
                        : (result.messages.empty() ? std::string() : result.messages.front());
                return refuse(QString::fromStdString(why));
            }
            // A patch holds bytes and not fields, so the image in use is needed around them to
            // read whole records.
            auto target = openImageOrTell(this, m_image, core::OpenMode::Read);
            if (!target) return std::nullopt;
            const std::uint64_t base = m_image.baseOffset();
            const auto plain = readerOf(*target);
            // Reads as if the patch were already applied, without writing to the image: the
            // image's bytes first, then the patch's over them. Patch positions count from the
            // base, so with a base of 100 a read at 130 is overlaid from 30. Reads that start
            // below the base are left as they are, because the unsigned subtraction would wrap to
            // a huge position. The lambda refers to target, view and base, and so is used only
            // within this block.
            const core::tables::ReadSource patched = [&](std::uint64_t at,
                                                         std::span<std::uint8_t> bytes) {
                if (!target->read(at, bytes)) return false;
                if (at >= base) view->overlay(at - base, bytes);
                return true;
            };
            mod = core::tables::patchChanges(plain, patched, base, m_image.programDir());
            if (!mod) return refuse(QStringLiteral("读取镜像失败"));
            beforeIsReference = true;
        }
    }
    return Mod{name, std::move(*mod), beforeIsReference, {}};
}

bool CReview::openPath(const QString& path) {
    // The file is read before the open mods are cleared, so a refused file leaves the window as it
    // was.
    auto mod = readMod(path);
    if (!mod) return false;
    m_mods.clear();
    m_mods.push_back(std::move(*mod));
    // Clearing the filter can run narrow() while m_shown still points into the mods just dropped.
    // narrow() must therefore keep to the items' own texts and not touch m_shown.
    m_filter->clear();
    reload();
    showToolWindow(this, parentWidget());
    // reload() drops a mod that cannot be set against the image, so an empty list here means that
    // this one was dropped.
    return !m_mods.empty();
}

bool CReview::addPath(const QString& path) {
    if (m_mods.empty()) return openPath(path);
    auto mod = readMod(path);
    if (!mod) return false;
    // Appending may move the Mod objects, and their rows are replaced next, so the pointers in
    // m_shown are not to be used until reload() has rebuilt them.
    m_mods.push_back(std::move(*mod));
    reload();
    return true;
}

// The reference is good until the next reload or change of the mods; with none open it refers to a
// shared empty list.
const std::vector<ReviewRow>& CReview::rows() const {
    static const std::vector<ReviewRow> none;
    return m_mods.empty() ? none : m_mods.front().rows;
}

// With two mods the values stand in columns 4 and 5, the state in 6 and the pick in 7, which is 5
// + 2. With one mod there are no picks and the result is null. This must agree with the columns
// showRows() lays out.
QComboBox* CReview::pickOf(QTreeWidgetItem* item) const {
    // After the four columns of the field, a column of each mod's value, and the state.
    return qobject_cast<QComboBox*>(m_table->itemWidget(item, 5 + static_cast<int>(m_mods.size())));
}

// Works in two passes: first each mod gets fresh rows, then pointers to those rows are gathered in
// m_shown. The tree is rebuilt, so ticks and picks go back to their defaults. If the image cannot
// be opened, the list stays empty but the mods are kept.
void CReview::reload() {
    m_shown.clear();
    m_table->clear();
    if (m_mods.empty()) return;
    auto file = openImageOrTell(this, m_image, core::OpenMode::Read);
    if (!file) return;
    for (std::size_t m = 0; m < m_mods.size(); ++m) {
        Mod& mod = m_mods[m];
        std::vector<core::tables::Problem> problems;
        auto rows =
            core::tables::reviewChangeset(mod.sheet, readerOf(*file), m_image.baseOffset(),
                                          m_image.programDir(), problems, mod.beforeIsReference);
        if (!rows) {
            // Without a listed problem the message names the image as unreadable; otherwise it
            // names the mod and lists its problems.
            ui().message(this, problems.empty()
                                   ? QString::fromUtf8(kReviewUnreadableMessage)
                                         .arg(QString::fromStdString(m_image.imagePath()),
                                              QStringLiteral("读取失败"))
                                   : QString::fromUtf8(kReviewProblemsMessage)
                                         .arg(mod.name, problemLines(problems)));
            // A mod that cannot be used leaves the order; the others stay.
            m_mods.erase(m_mods.begin() + static_cast<std::ptrdiff_t>(m));
            // The image is let go because the nested reload() opens it again. That call has one
            // mod fewer, so the recursion ends at the latest when none is left. The return is
            // needed too: after the erase, `mod` and the loop's position no longer fit the list.
            file.reset();
            reload();
            return;
        }
        mod.rows = std::move(*rows);
    }
    // One row a field, in the order the mods first change them.
    std::map<std::tuple<const core::tables::Table*, std::string, std::string>, std::size_t> at;
    for (std::size_t m = 0; m < m_mods.size(); ++m) {
        for (const ReviewRow& r : m_mods[m].rows) {
            // m_shown.size() is the index the new row is about to get; a field already seen gives
            // back its earlier index. If the first mod changes x and y and the second y and z, the
            // rows are x, y, z, and only y has both entries of byMod filled.
            auto [it, added] = at.try_emplace({r.table, r.key, r.field}, m_shown.size());
            if (added) {
                m_shown.push_back(
                    {&r, std::vector<const ReviewRow*>(m_mods.size(), nullptr), false});
            }
            Shown& shown = m_shown[it->second];
            shown.byMod[m] = &r;
            // Comparing with the mods entered so far is enough, since a differing pair is met when
            // its later member arrives. Values 10 and 10 leave the flag off; a third mod's 12 sets
            // it, and it stays set.
            for (const ReviewRow* other : shown.byMod) {
                if (other && other->afterValue != r.afterValue) shown.between = true;
            }
        }
    }
    showRows();
}

void CReview::showRows() {
    const bool order = m_mods.size() > 1;
    QStringList headers{QStringLiteral("表"), QStringLiteral("记录"), QStringLiteral("字段"),
                        QStringLiteral("本镜像")};
    if (order) {
        for (const Mod& mod : m_mods) headers << mod.name;
        headers << QStringLiteral("状态") << QStringLiteral("采用");
    } else {
        headers << QStringLiteral("原值") << QStringLiteral("新值") << QStringLiteral("状态");
    }
    // Set explicitly because setHeaderLabels() adds columns but does not remove them, and going
    // from several mods back to one needs fewer.
    m_table->setColumnCount(static_cast<int>(headers.size()));
    m_table->setHeaderLabels(headers);
    const int stateColumn = order ? 4 + static_cast<int>(m_mods.size()) : kReviewState;
    // The first four slots are indexed by the value of ReviewState, and the heading reads them as
    // new, already, conflict and own edit, so the enumerators must keep that order from 0. Slot 4
    // counts fields the mods disagree on. Each row is counted once, so the five add up to the
    // number of rows.
    int counts[5] = {0, 0, 0, 0, 0};
    QList<QTreeWidgetItem*> items;
    std::vector<const ReviewRow*> taken;  // the row whose value each shown row takes by default
    // Sorting is off while the rows go in, so that they are inserted in the order of m_shown;
    // turning it on again below sorts them once by the column in force.
    m_table->setSortingEnabled(false);
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        const Shown& s = m_shown[i];
        // The last mod that changes the field wins in a load order, so its state is the row's. It
        // cannot be null here: reload() makes a row only for a mod's change and enters that change
        // in byMod.
        const ReviewRow* last = nullptr;
        for (const ReviewRow* r : s.byMod) {
            if (r) last = r;
        }
        taken.push_back(last);
        const ReviewRow& r = *s.first;
        const ReviewState state = last->state;
        ++counts[s.between ? 4 : static_cast<int>(state)];
        const QString record =
            QString::fromStdString(r.key) +
            (r.name.empty() ? QString() : QStringLiteral(" ") + QString::fromStdString(r.name));
        QStringList cells{QString::fromStdString(r.table->name), record,
                          QString::fromStdString(r.field), QString::fromStdString(r.target)};
        if (order) {
            for (const ReviewRow* each : s.byMod)
                cells << (each ? QString::fromStdString(each->after) : QString());
            // The empty last cell lies under the pick. The filter reads cell texts, so the name
            // chosen in a pick is not searched.
            cells << (s.between ? QStringLiteral("模组间冲突") : stateLabel(state)) << QString();
        } else {
            cells << QString::fromStdString(r.before) << QString::fromStdString(r.after)
                  << stateLabel(state);
        }
        auto* item = new QTreeWidgetItem(cells);
        item->setData(kReviewTable, Qt::UserRole, static_cast<qulonglong>(i));
        if (!r.chapter.empty()) item->setToolTip(kReviewRecord, QString::fromStdString(r.chapter));
        // A field already so has nothing to take; a conflict, an own edit or a field the mods
        // disagree on is taken only when the user ticks it.
        if (s.between || state != ReviewState::Already)
            item->setCheckState(kReviewTable, !s.between && state == ReviewState::New
                                                  ? Qt::Checked
                                                  : Qt::Unchecked);
        items << item;
    }
    // The items have to be in the tree before widgets can be set on them below.
    m_table->addTopLevelItems(items);
    if (order) {
        // The pick: the image's own value, or a mod's; the last mod that changes it by default.
        const int pickColumn = stateColumn + 1;
        // `items` was filled in the order of m_shown, so the same index serves both.
        for (int i = 0; i < items.size(); ++i) {
            const Shown& s = m_shown[static_cast<std::size_t>(i)];
            auto* pick = new QComboBox(m_table);
            // The data of each entry is the mod's index, with -1 for keeping the image's value;
            // applyChosen() relies on this.
            pick->addItem(QString::fromUtf8(kKeepTarget), -1);
            for (std::size_t m = 0; m < m_mods.size(); ++m) {
                if (s.byMod[m]) pick->addItem(m_mods[m].name, static_cast<int>(m));
            }
            // The entries follow the load order, so the last is the winning mod. If mods 0 and 2
            // of three change the field, the entries carry -1, 0 and 2, and mod 2 is selected.
            pick->setCurrentIndex(pick->count() - 1);
            m_table->setItemWidget(items[i], pickColumn, pick);
        }
    }
    m_table->setSortingEnabled(true);
    for (int c = 0; c < m_table->columnCount(); ++c) m_table->resizeColumnToContents(c);
    QStringList names;
    for (const Mod& mod : m_mods) names << mod.name;
    QString heading =
        QStringLiteral(
            "%1 对 %2：%3 项改动；新改动 %4，已相同 %5，冲突 %6，"
            "将覆盖本镜像自己的修改 %7")
            .arg(names.join(QStringLiteral(" → ")), QString::fromStdString(m_image.imagePath()))
            .arg(m_shown.size())
            .arg(counts[0])
            .arg(counts[1])
            .arg(counts[2])
            .arg(counts[3]);
    if (order) heading += QStringLiteral("，模组间冲突 %1（加载顺序：后者优先）").arg(counts[4]);
    m_heading->setText(heading + QStringLiteral("。"));
    // New items start visible, so the filter text still in force has to be applied to them.
    narrow();
}

// Searches by the stored index, because sorting moves items away from their place in m_shown. Rows
// hidden by the filter are found as well.
QTreeWidgetItem* CReview::rowItem(std::size_t row) const {
    for (int i = 0; i < m_table->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_table->topLevelItem(i);
        if (item->data(kReviewTable, Qt::UserRole).toULongLong() == row) return item;
    }
    return nullptr;
}

// Looks for the typed text anywhere in a row's cells or in the tool tip, which holds the chapter.
// An empty filter shows every row. Ticks are left alone, so a ticked row that is hidden is still
// applied.
void CReview::narrow() {
    // Compared as the find bar compares names: widths, kana and case folded.
    const std::string wanted = core::tables::searchForm(m_filter->text().toStdString());
    for (int i = 0; i < m_table->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_table->topLevelItem(i);
        QStringList texts;
        for (int c = 0; c < m_table->columnCount(); ++c) texts << item->text(c);
        texts << item->toolTip(kReviewRecord);
        const std::string form =
            core::tables::searchForm(texts.join(QLatin1Char('\t')).toStdString());
        item->setHidden(!wanted.empty() && form.find(wanted) == std::string::npos);
    }
}

void CReview::applyChosen() {
    // Each ticked field at the value picked for it: the one mod's, or in a load order the mod
    // chosen in its row (none where the image's own value is kept).
    std::vector<ReviewRow> picked;
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        QTreeWidgetItem* item = rowItem(i);
        // An item without a tick box has no check state, which converts to 0 and counts as not
        // ticked.
        if (!item || item->data(kReviewTable, Qt::CheckStateRole).toInt() != Qt::Checked) continue;
        const Shown& s = m_shown[i];
        const ReviewRow* from = s.byMod.front();
        if (m_mods.size() > 1) {
            const QComboBox* pick = pickOf(item);
            // A missing pick counts as -1, the same as keeping the image's value, so nothing is
            // written for that row.
            const int mod = pick ? pick->currentData().toInt() : -1;
            from = mod >= 0 ? s.byMod[static_cast<std::size_t>(mod)] : nullptr;
        }
        // Skips fields that would not change. If the image has 5 and the mods give 5 and 7,
        // picking the first mod writes nothing, while picking the second writes 7.
        if (!from || from->after == from->target) continue;
        picked.push_back(*from);
    }
    std::vector<const ReviewRow*> chosen;
    // The pointers are taken only now that `picked` has its final size, since growing it could
    // move the rows.
    for (const ReviewRow& r : picked) chosen.push_back(&r);
    if (chosen.empty()) {
        ui().message(this, QStringLiteral("没有选中要应用的改动。"));
        return;
    }
    auto file = openImageOrTell(this, m_image, core::OpenMode::ReadWrite);
    if (!file) return;
    // Each chosen field from the value the image held when it was shown: where it holds another
    // now, nothing is written.
    const auto planned = core::tables::changesetWrites(
        core::tables::chosenChangeset(chosen), readerOf(*file), m_image.baseOffset(),
        m_image.programDir(), core::tables::Settle::Refuse);
    if (planned.unreadable) {
        ui().message(this, QString::fromUtf8(kReferenceUnreadableMessage));
        return;
    }
    // A single problem or conflict stops the whole operation, including the fields that could have
    // been written. If there are both, the message lists the problems only.
    if (!planned.problems.empty() || !planned.conflicts.empty()) {
        QStringList lines;
        for (const auto& c : planned.conflicts)
            lines << QString::fromStdString(c.table + " " + c.key + " " + c.field);
        ui().message(this, planned.problems.empty()
                               ? QString::fromUtf8(kReviewChangedMessage).arg(lines.join('\n'))
                               : QString::fromUtf8(kReviewProblemsMessage)
                                     .arg(m_mods.front().name, problemLines(planned.problems)));
        file.reset();  // let go of the image, which the rows are read from again
        reload();
        return;
    }
    std::vector<ImageWrite> writes;
    for (const auto& [position, bytes] : planned.writes) writes.push_back({position, bytes});
    QStringList names;
    for (const Mod& mod : m_mods) names << mod.name;
    // One description covers all the writes, for example "apply a.json, b.json: 3 records of a
    // changeset". It names every open mod, including one from which no field was taken.
    const std::string operation = "apply " + names.join(QStringLiteral(", ")).toStdString() + ": " +
                                  std::to_string(planned.records) + " records of a changeset";
    // On failure the rows, ticks and picks stay as they are, so the user can try again.
    if (!writeImageOrTell(this, m_image, *file, writes, operation)) return;
    // The image is closed before others are told of the change and before reload(), which opens it
    // again.
    file->close();
    file.reset();
    if (m_changed) m_changed();
    reload();
}

void CReview::keyPressEvent(QKeyEvent* event) {
    // Escape hides the window as its close button does and is not passed on; other keys take the
    // usual way.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace orvane::gui
