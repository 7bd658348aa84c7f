/*
 * Puts a record, or one field of it, back to its state at an earlier point of the image's journal.
 * addRevert fills a RevertOptions from the command line; runRevert checks the table name and the
 * image, leaves the work to core::history::revert and turns its result into printed lines and a
 * status.
 */
#include <cstdio>

#include "Commands.h"
#include "Io.h"
#include "TableImage.h"
#include "core/history/Revert.h"
#include "core/image/ProgramDir.h"

namespace orvane::cli {

namespace {

// `field` stays empty when --field is not given; the other four are required options.
struct RevertOptions {
    std::string table, image, key, to, field;
};

int runRevert(const RevertOptions& o) {
    const core::tables::Table* table = tableNamed(o.table);
    if (!table) return 1;
    // Opened once as every writing command does (recovery, size check), then left to the core.
    if (!openTableImage(o.image, core::OpenMode::ReadWrite)) return 1;
    // The image opened by the check above is a temporary, gone by now, so the core gets the path
    // and not an open file.
    const core::history::RevertResult r =
        core::history::revert(o.image, core::programDirectory(), *table, o.key, o.to, o.field);
    // A commit is reported before `ok` is looked at, and a failed one ends here without printing
    // `error` as well.
    if (r.commit) {
        if (!reportCommit(*r.commit)) return 1;
    } else if (!r.notice.empty()) {
        tell("orvane-cli: %s\n", r.notice.c_str());
    }
    if (!r.ok) return fail(r.error);
    for (const std::string& line : r.changed) say("%s\n", line.c_str());
    if (r.changed.empty()) say("nothing to change\n");
    return 0;
}

}  // namespace

void addRevert(CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "revert", "put one record (or one field) back to what it held at a checkpoint or entry");
    cmd->footer(
        "POINT is a checkpoint's name or an edit's number (the state right after it). The "
        "record\n"
        "gets its bytes of then back (--field: that field alone); nothing else is touched, and "
        "the\n"
        "revert is an edit of its own, which undo takes back. Refused where the journal cannot "
        "tell\n"
        "what the record held (damaged entries since the point, an interrupted edit).");
    auto o = std::make_shared<RevertOptions>();
    cmd->add_option("IMAGE", o->image, "the disc image")->required();
    cmd->add_option("TABLE", o->table, "the table")->required();
    cmd->add_option("KEY", o->key, "the record, as dump writes its key")->required();
    cmd->add_option("--to", o->to, "a checkpoint's name or an edit's number")
        ->option_text("POINT")
        ->required();
    cmd->add_option("--field", o->field, "put back this field only")->option_text("FIELD");
    cmd->callback([o, &status] { status = runRevert(*o); });
}

}  // namespace orvane::cli
