// check on the demo image and on faults made through apply; what apply, restore and the patch
// commands say a change introduces and clears.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "support/TestImage.h"

using namespace orvane::test;
using nlohmann::json;

namespace {

const char* const kEmptySlot = "error E102 allies 0 リース weapon_slot 5: slot 5 is empty\n";
const char* const kLockedSlot =
    "warning W113 allies 0 リース slot5_locked 1: the slot is empty but locked\n";

// Two faults of ally 0 the table commands accept: its weapon slot at the empty slot 5, which
// is locked.
std::string faults(const TempDir& dir) {
    const std::string path = dir.file("faults.tsv");
    writeAll(path, "allies\tname\tweapon_slot\tslot5_locked\n0\t\t5\t1\n");
    return path;
}

std::filesystem::file_time_type modified(const std::string& path) {
    return std::filesystem::last_write_time(path);
}

// orvane-cli with a program directory of the test's own.
ProcessResult cliIn(const TempDir& home, const std::vector<std::string>& args) {
    std::vector<std::string> argv{ORVANE_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv, {"ORVANE_HOME=" + home.path()});
}

}  // namespace

TEST(CheckCommand, TheDemoImageChecksCleanAndNothingIsWritten) {
    TempDir dir;
    const std::string image = dir.file("demo.iso");
    ASSERT_EQ(cli({"demo", image}).status, 0);
    const auto before = modified(image);
    const ProcessResult r = cli({"check", image});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "orvane-cli: 0 errors, 0 warnings\n");
    EXPECT_EQ(modified(image), before);
    // With the demo lists in the program directory too.
    TempDir home;
    ASSERT_EQ(cliIn(home, {"demo", "--lists", home.path()}).status, 0);
    EXPECT_EQ(cliIn(home, {"check", image}).status, 0);
}

TEST(CheckCommand, FindingsExitStatusFormatsAndSilencing) {
    TempDir dir, home;
    const std::string image = dir.file("demo.iso");
    ASSERT_EQ(cli({"demo", image}).status, 0);
    ASSERT_EQ(cliIn(home, {"apply", image, faults(dir)}).status, 0);

    ProcessResult r = cliIn(home, {"check", image});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, std::string(kEmptySlot) + kLockedSlot);
    EXPECT_EQ(r.err, "orvane-cli: 1 error, 1 warning\n");
    // The tables named alone.
    r = cliIn(home, {"check", image, "growth", "items"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");

    // Rows as dump writes them.
    r = cliIn(home, {"check", image, "--format", "json"});
    EXPECT_EQ(r.status, 1);
    const json rows = json::parse(r.out);
    ASSERT_EQ(rows["records"].size(), 2u);
    const json& first = rows["records"][0];
    EXPECT_EQ(first["record"], 0);
    EXPECT_EQ(first["table"], "allies");
    EXPECT_EQ(first["severity"], "error");
    EXPECT_EQ(first["rule"], "E102");
    EXPECT_EQ(first["field"], "weapon_slot");
    EXPECT_EQ(first["value"], "5");
    EXPECT_EQ(first["reason"], "slot 5 is empty");
    const std::string csv = dir.file("found.csv");
    EXPECT_EQ(cliIn(home, {"check", image, "-o", csv}).status, 1);
    EXPECT_EQ(readAll(csv).substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(readAll(csv).find("\r\n0,allies,リース,warning,W113,slot5_locked,1,"),
              std::string::npos)
        << readAll(csv);

    // Silenced by rule and record (and field): counted, and only warnings are left.
    const std::string ignore = dir.file("ignore.txt");
    writeAll(ignore, "# an intended oddity\nE102 allies 0 weapon_slot\n");
    r = cliIn(home, {"check", image, "--ignore", ignore});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kLockedSlot);
    EXPECT_EQ(r.err, "orvane-cli: 0 errors, 1 warning (1 silenced)\n");
    EXPECT_EQ(cliIn(home, {"check", image, "--ignore", ignore, "--strict"}).status, 1);
    // The program directory's check-ignore.txt unless another is named.
    writeAll(home.file("check-ignore.txt"), "E102 allies 0\nW113 allies 0\n");
    r = cliIn(home, {"check", image});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "orvane-cli: 0 errors, 0 warnings (2 silenced)\n");
    EXPECT_EQ(cliIn(home, {"check", image, "--ignore", ignore}).out, kLockedSlot);

    // A wrong ignore file or command line.
    writeAll(ignore, "E102 allies 0\nE999 allies 0\n");
    r = cliIn(home, {"check", image, "--ignore", ignore});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "orvane-cli: " + ignore + ": line 2: no rule E999\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(cliIn(home, {"check", image, "--ignore", dir.file("none.txt")}).status, 1);
    EXPECT_EQ(cliIn(home, {"check", image, "--ignore", dir.path()}).status, 1);  // a directory
    // A program directory's check-ignore.txt that is no ignore file is refused too.
    writeAll(home.file("check-ignore.txt"), "whatever\n");
    r = cliIn(home, {"check", image});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("check-ignore.txt: line 1: write RULE TABLE RECORD [FIELD]"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(cliIn(home, {"check", image, "--format", "xlsx"}).status, 2);
    EXPECT_EQ(cliIn(home, {"check"}).status, 2);
    EXPECT_EQ(cliIn(home, {"check", image, "-o", image}).status, 1);  // never its input
}

TEST(CheckCommand, TheFixChangesetMendsWhatHasOneSoundFix) {
    TempDir dir, home;
    const std::string image = dir.file("demo.iso");
    ASSERT_EQ(cli({"demo", image}).status, 0);
    ASSERT_EQ(cliIn(home, {"apply", image, faults(dir)}).status, 0);
    const std::string fix = dir.file("fix.tsv");
    const auto before = modified(image);
    EXPECT_EQ(cliIn(home, {"check", image, "--fix-changeset", fix}).status, 1);
    EXPECT_EQ(modified(image), before);  // suggested, never written
    EXPECT_EQ(readAll(fix),
              "changeset\ttable\tname\tfield\tbefore\tafter\n"
              "0\tallies\tリース\tweapon_slot\t5\t0\n"
              "0\tallies\tリース\tslot5_locked\t1\t0\n");
    const ProcessResult applied = cliIn(home, {"apply", image, fix});
    EXPECT_EQ(applied.status, 0) << applied.err;
    EXPECT_NE(applied.out.find("clears 1 error and 1 warning:\n"), std::string::npos)
        << applied.out;
    EXPECT_EQ(cliIn(home, {"check", image}).status, 0);
}

TEST(CheckCommand, ApplyRestoreAndPatchesSayWhatTheyIntroduceAndClear) {
    TempDir dir, home;
    const std::string image = dir.file("demo.iso"), other = dir.file("other.iso");
    ASSERT_EQ(cli({"demo", image}).status, 0);
    ASSERT_EQ(cli({"demo", other}).status, 0);
    const std::string introduces =
        std::string("introduces 1 error and 1 warning:\n  ") + kEmptySlot + "  " + kLockedSlot;

    ProcessResult r = cliIn(home, {"apply", image, faults(dir), "--dry-run"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "allies 0 リース: weapon_slot 1 → 5, slot5_locked 0 → 1\n" + introduces);
    r = cliIn(home, {"apply", image, faults(dir), "--no-new-errors"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "orvane-cli: the change introduces 1 error (--no-new-errors): nothing was written\n");
    EXPECT_EQ(cliIn(home, {"check", image}).status, 0);  // nothing was written
    r = cliIn(home, {"apply", image, faults(dir)});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(introduces), std::string::npos) << r.out;
    EXPECT_EQ(cliIn(home, {"check", image}).status, 1);

    // A patch of the change, inspected and imported into another image.
    const std::string patch = dir.file("faults.patch");
    ASSERT_EQ(cliIn(home, {"patch", "export", image, patch}).status, 0);
    r = cliIn(home, {"patch", "inspect", patch, other});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(introduces), std::string::npos) << r.out;
    // Beside a changeset on standard output, on standard error.
    r = cliIn(home, {"patch", "inspect", patch, other, "--format", "tsv"});
    EXPECT_EQ(r.out.find("introduces"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(0, 10), "changeset\t") << r.out;
    EXPECT_NE(r.err.find(introduces), std::string::npos) << r.err;
    r = cliIn(home, {"patch", "import", other, patch, "--no-new-errors"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("(--no-new-errors): nothing was written"), std::string::npos) << r.err;
    EXPECT_EQ(cliIn(home, {"check", other}).status, 0);
    r = cliIn(home, {"patch", "import", other, patch});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(introduces), std::string::npos) << r.out;
    EXPECT_EQ(cliIn(home, {"check", other}).out, std::string(kEmptySlot) + kLockedSlot);

    // Restoring the ally clears both; a change that introduces nothing says nothing of it.
    r = cliIn(home, {"restore", "allies", image, "0", "--no-new-errors"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("clears 1 error and 1 warning:\n  ") + kEmptySlot + "  " +
                         kLockedSlot + "restored 316 bytes of allies\n");
    EXPECT_EQ(cliIn(home, {"check", image}).status, 0);
    const std::string level = dir.file("level.tsv");
    writeAll(level, "allies\tname\tlevel\n0\t\t7\n");
    r = cliIn(home, {"apply", image, level, "--no-new-errors"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("introduces"), std::string::npos) << r.out;
}

// The image's game data lies elsewhere in a 4 GB image: the same tables give the same findings,
// and a change the same impact.
TEST(CheckCommand, BothImageSizesCheckAlike) {
    TestImage small(TestImage::kSmall), large(TestImage::kLarge);
    TempDir dir, home;
    std::string findings;
    for (const TestImage* image : {&small, &large}) {
        SCOPED_TRACE(image->path());
        const ProcessResult r = cliIn(home, {"check", image->path(), "allies"});
        EXPECT_EQ(r.status, 1);  // an image of zeros: allies without a class, at level 0
        if (findings.empty()) findings = r.out;
        EXPECT_EQ(r.out, findings);
        const ProcessResult applied =
            cliIn(home, {"apply", image->path(), faults(dir), "--dry-run"});
        EXPECT_NE(applied.out.find("introduces 1 error and 1 warning:\n  error E102 allies 0"),
                  std::string::npos)
            << applied.out << applied.err;
    }
    EXPECT_NE(findings.find("warning W202 allies 0"), std::string::npos) << findings;
}
