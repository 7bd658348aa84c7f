// What a patch import says it changed: every changed record as patch inspect shows it, and
// first, apart, the user's own edits it replaced; one edit that undo takes back.
#include <gtest/gtest.h>

#include "CliRun.h"
#include "support/TestImage.h"

using namespace orvane::test;

namespace {

void edit(const TempDir& dir, const std::string& image, const std::string& tsv) {
    writeAll(dir.file("edit.tsv"), tsv);
    const auto r = cli({"apply", image, dir.file("edit.tsv")});
    ASSERT_EQ(r.status, 0) << r.err;
}

std::string tables(const std::string& image) {
    std::string all;
    for (const char* t : {"classes", "items", "allies", "growth", "personal-weapons", "enemies"})
        all += cli({"dump", t, image}).out;
    return all;
}

}  // namespace

TEST(PatchImport, SaysWhatItChangedAndTheOwnEditsItReplacedFirst) {
    TempDir dir;
    const std::string own = dir.file("own.iso"), mod = dir.file("mod.iso");
    ASSERT_EQ(cli({"demo", own}).status, 0);
    ASSERT_EQ(cli({"demo", mod}).status, 0);
    edit(dir, mod, "items\tweight\n100\t3\n");
    edit(dir, mod, "classes\tstrength\n3\t21\n");
    edit(dir, mod, "personal-weapons\towner\n2\t77\n");
    const std::string patch = dir.file("mod.dat");
    ASSERT_EQ(cli({"patch", "export", mod, patch}).status, 0);
    // The user's own edits: one in a record the mod changes too, one the mod does not touch
    // but carries (a patch holds whole tables), and a personal weapon owner.
    edit(dir, own, "items\tprice\n100\t7777\n");
    edit(dir, own, "items\tweight\n101\t1\n");
    edit(dir, own, "personal-weapons\titem\n2\t5\n");
    const std::string inspect = cli({"patch", "inspect", patch, own}).out;
    const std::string before = tables(own);
    const int edits = static_cast<int>(cli({"history", own}).out.size());

    const auto r = cli({"patch", "import", own, patch});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string replaced =
        "replaced your own edits (values that differed from the reference copy):\n";
    ASSERT_EQ(r.out.rfind(replaced, 0), 0u) << r.out;
    const std::size_t ownEnd = r.out.find("\n", r.out.rfind("\n  ") + 1) + 1;
    const std::string ownLines = r.out.substr(replaced.size(), ownEnd - replaced.size());
    // Only the fields that were the user's: the mod's weight of item 100 is no own edit.
    EXPECT_NE(ownLines.find("  items 100 ライトスピア: price 7777 → 2400\n"), std::string::npos)
        << r.out;
    EXPECT_NE(ownLines.find("  items 101 "), std::string::npos) << r.out;
    EXPECT_NE(ownLines.find(": weight 1 → "), std::string::npos) << r.out;
    EXPECT_NE(ownLines.find("  personal-weapons 2: item "), std::string::npos) << r.out;
    EXPECT_EQ(ownLines.find("owner"), std::string::npos) << r.out;
    EXPECT_EQ(ownLines.find("weight 4 → 3"), std::string::npos) << r.out;
    EXPECT_EQ(ownLines.find("classes"), std::string::npos) << r.out;
    EXPECT_EQ(std::count(ownLines.begin(), ownLines.end(), '\n'), 3) << r.out;
    // Then every change, as inspect showed it beforehand (inspect goes on to sum up what the
    // patch would replace, which the import has said first).
    EXPECT_EQ(r.out.substr(ownEnd), inspect.substr(0, inspect.find("the patch changes ")));
    EXPECT_NE(inspect.find("items 100 ライトスピア: weight 4 → 3, price 7777 → 2400"),
              std::string::npos)
        << inspect;

    // One edit: undo takes the whole import back.
    EXPECT_GT(static_cast<int>(cli({"history", own}).out.size()), edits);
    const auto undone = cli({"undo", own});
    ASSERT_EQ(undone.status, 0) << undone.err;
    EXPECT_EQ(undone.out, "undone: patch import mod.dat\n");
    EXPECT_EQ(tables(own), before);

    // --quiet says nothing; a second import over the same tables names nothing of the user's.
    auto q = cli({"patch", "import", own, patch, "--quiet"});
    ASSERT_EQ(q.status, 0) << q.err;
    EXPECT_EQ(q.out, "");
    q = cli({"patch", "import", own, patch});
    ASSERT_EQ(q.status, 0) << q.err;
    EXPECT_EQ(q.out, "nothing changed in the tables\n");
    // A damaged patch: refused, nothing listed.
    std::string bytes = readAll(patch);
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
    writeAll(dir.file("bad.dat"), bytes);
    q = cli({"patch", "import", own, dir.file("bad.dat")});
    EXPECT_EQ(q.status, 1);
    EXPECT_EQ(q.out, "");
    EXPECT_NE(q.err.find("nothing was written"), std::string::npos) << q.err;
}
