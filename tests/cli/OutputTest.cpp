// No command destroys an input or an image through its output path; every output is whole or
// not there at all; the habits of a Unix tool (help anywhere, --version, -, exit codes).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "CliRun.h"
#include "support/TestImage.h"

using namespace orvane::test;
namespace fs = std::filesystem;

namespace {

// A command that writes one output and reads `inputs`.
struct Writer {
    // Doubles as the trace label and as a key: the refusal test compares it with "demo" to pick
    // that command's cases and exit codes, so renaming an entry changes what is checked.
    const char* name;
    // Files the command reads, which must keep their contents whatever output it is given. Empty
    // for demo, which then gets no input or alias cases.
    std::vector<std::string> inputs;
    std::function<std::vector<std::string>(const std::string& out)> args;
};

// What a file holds, cheaply: its size and bytes at a few places (images are sparse gigabytes).
std::string fingerprint(const std::string& path) {
    // Anything but a regular file becomes a plain word, before its size is asked for or its bytes
    // are read. "missing" is a state like the others, so a file that appears or disappears also
    // changes the print.
    if (!exists(path)) return "missing";
    if (fs::is_directory(path)) return "directory";
    if (!fs::is_regular_file(path)) return "special";
    const std::uint64_t size = fs::file_size(path);
    std::string print = std::to_string(size) + ":";
    // The second offset is where the refusal test plants bytes in its image. The guard on the last
    // offset stops an unsigned wrap: a size of 3 would give a huge number for 3 - 8, so files of
    // up to 8 bytes are read from 0.
    for (const std::uint64_t at :
         {std::uint64_t{0}, std::uint64_t{0xD395CC}, size / 2, size > 8 ? size - 8 : 0})
        print += readRange(path, at, 8);
    return print;
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order; sorting lets two listings be compared with ==.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Runs each writer against each bad output path and compares exit code, message, fingerprints and
// directory listing with the state taken just before the run. It ends each writer with a run that
// --force must let through.
TEST(CliOutput, HostileOutputsAreRefusedAndEveryFileStaysAsItWas) {
    TempDir dir;
    TestImage image;  // an accepted image, its tables all zero
    // Non-zero bytes at an offset that fingerprint samples, so an image overwritten with zeros
    // there would not pass for the old one.
    image.put(0xD395CC, {1, 2, 3});
    const std::string text = dir.file("text.txt");
    writeAll(text, "some text to compress");
    const std::string packed = dir.file("text.z");
    // An assertion, because the decompress writer needs a real stream: without one its runs would
    // fail for another reason than the output path.
    ASSERT_EQ(cli({"lzw", "compress", text, packed}).status, 0);
    // The lambdas hold image, text and packed by reference, so the writers may be used only while
    // these locals live.
    const std::vector<Writer> writers = {
        {"dump -o",
         {image.path()},
         [&](const std::string& out) {
             return std::vector<std::string>{"dump", "items", image.path(), "--format",
                                             "tsv",  "-o",    out};
         }},
        {"patch export",
         {image.path()},
         [&](const std::string& out) {
             return std::vector<std::string>{"patch", "export", image.path(), out};
         }},
        {"lzw compress",
         {text},
         [&](const std::string& out) {
             return std::vector<std::string>{"lzw", "compress", text, out};
         }},
        {"lzw decompress",
         {packed},
         [&](const std::string& out) {
             return std::vector<std::string>{"lzw", "decompress", packed, out};
         }},
        {"demo",
         {},
         [&](const std::string& out) {
             return std::vector<std::string>{"demo", out};
         }},
    };
    // These two are inputs of no writer. They check the refusal that rests on the output being a
    // disc image, apart from the one for inputs.
    const std::string small = dir.file("other-small.iso"), large = dir.file("other-large.iso");
    makeSparseFile(small, TestImage::kSmall);
    makeSparseFile(large, TestImage::kLarge);
    writeRange(small, 100, "mark");
    const std::string directory = dir.file("a-directory");
    fs::create_directory(directory);
    const std::string special = dir.file("special");
    makeSpecialFile(special);

    struct Case {
        // The message is a fragment looked for in standard error. It also steers the test: a case
        // whose message contains "input" is run again with --force.
        std::string output;
        const char* message;
    };
    // Other names of each input: a symbolic link, dir/../name, a hard link where the system has
    // them.
    std::map<std::string, std::vector<std::string>> aliases;
    for (const Writer& w : writers) {
        for (const std::string& input : w.inputs) {
            // Two writers share the image. A second pass would rebuild the list, find the hard
            // link already made, take that as an error and lose the alias.
            if (aliases.contains(input)) continue;
            const fs::path p(input);
            // The directory has to exist for "x/.." to resolve on systems that walk the path step
            // by step. Creating it again for the next input in the same place does no harm.
            fs::create_directory(p.parent_path() / "x");
            aliases[input] = otherSpellings(input);
            aliases[input].push_back((p.parent_path() / "x" / ".." / p.filename()).string());
            std::error_code ec;
            // With the error code overload a file system without hard links just yields one alias
            // fewer, where the other overload would throw.
            fs::create_hard_link(input, input + ".hardlink", ec);
            if (!ec) aliases[input].push_back(input + ".hardlink");
        }
    }
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        // What makeSpecialFile leaves can be a directory, so the expected words are chosen from
        // what is really on disk.
        std::vector<Case> cases = {
            {directory, "is a directory"},
            {special, fs::is_directory(special) ? "is a directory" : "not a regular file"},
        };
        if (std::string(w.name) != "demo") {
            // demo keeps an image that is there (without --force): the documented habit.
            cases.push_back({small, "is a disc image; it was not overwritten"});
            cases.push_back({large, "is a disc image; it was not overwritten"});
        }
        for (const std::string& input : w.inputs) {
            cases.push_back({input, "is also an input of the command"});
            for (const std::string& alias : aliases[input])
                cases.push_back({alias, "is also an input"});
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.output);
            // c.output may repeat an entry already in the list. That is harmless, since each
            // position is compared with its own earlier print.
            std::vector<std::string> watched = w.inputs;
            watched.insert(watched.end(), {small, large, c.output});
            std::vector<std::string> before;
            for (const std::string& f : watched) before.push_back(fingerprint(f));
            // Taken right before the run, after all files of the setup exist, so a temporary file
            // the command leaves behind is the only thing that can make the listings differ.
            const auto listing = filesIn(dir.path());
            const auto r = cli(w.args(c.output));
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            for (std::size_t i = 0; i < watched.size(); ++i)
                EXPECT_EQ(fingerprint(watched[i]), before[i]) << watched[i];
            EXPECT_EQ(filesIn(dir.path()), listing);  // nothing left behind
            // --force never lets an input be written.
            if (std::string(c.message).find("input") != std::string::npos) {
                // Only input cases are forced. Forcing the small or large image would replace it,
                // and the writers that follow still expect to find it as it was.
                auto args = w.args(c.output);
                args.push_back("--force");
                EXPECT_EQ(cli(args).status, 1);
                for (std::size_t i = 0; i < watched.size(); ++i)
                    EXPECT_EQ(fingerprint(watched[i]), before[i]);
            }
        }
        // --force replaces an image-sized file that is no input.
        const std::string victim = dir.file("victim.iso");
        // Made afresh for each writer, because the forced run below replaces it.
        makeSparseFile(victim, TestImage::kSmall);
        auto args = w.args(victim);
        // Without --force the file keeps its size either way: demo reports success and leaves it,
        // the others refuse with 1.
        EXPECT_EQ(cli(args).status, std::string(w.name) == "demo" ? 0 : 1);
        EXPECT_EQ(fs::file_size(victim), TestImage::kSmall);
        args.push_back("--force");
        const auto r = cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        // The other writers' outputs are far smaller than an image, so a smaller size proves the
        // replacement. demo writes an image itself, so its size would tell nothing.
        if (std::string(w.name) != "demo") {
            EXPECT_LT(fs::file_size(victim), TestImage::kSmall);
        }
        fs::remove(victim);
    }
}

TEST(CliOutput, AnOutputInADirectoryThatCannotBeWrittenLeavesNothing) {
    TempDir dir;
    TestImage image;
    // A directory that is not there: nothing is made.
    auto missing = cli({"dump", "items", image.path(), "-o", dir.file("no/such/dir/items.tsv")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("items.tsv: cannot be written"), std::string::npos) << missing.err;
    // The listing is not recursive, but a created "no" would show at this level.
    EXPECT_TRUE(filesIn(dir.path()).empty());
    const std::string locked = dir.file("locked");
    fs::create_directory(locked);
    // The directory can still be entered and listed, but no entry can be created in it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    {
        // Where permissions do not stop this user (root), there is nothing to show.
        std::error_code ec;
        writeAll(locked + "/probe", "x");
        if (exists(locked + "/probe")) {
            fs::remove(locked + "/probe", ec);
            // GTEST_SKIP returns from the test, so the restoring call at the end would not be
            // reached from here.
            fs::permissions(locked, fs::perms::owner_all);
            GTEST_SKIP() << "this user writes into read-only directories";
        }
    }
    const auto r = cli({"dump", "items", image.path(), "-o", locked + "/items.tsv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("items.tsv: cannot be written"), std::string::npos) << r.err;
    // The checks above are EXPECT and not ASSERT, so a failed one still gets here and the
    // directory does not stay locked.
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_TRUE(filesIn(locked).empty());
}

TEST(CliOutput, AFailedWriteLeavesTheOldFileAndNothingElse) {
    if (!FileSizeLimit::available()) GTEST_SKIP() << "no file size limit on this system";
    TempDir dir;
    // A stream that expands to far more than the limit lets through.
    const std::string big = dir.file("big");
    // Three times the limit set below. Compression runs without the limit, so only the
    // decompression can hit it.
    writeAll(big, std::string(3'000'000, 'a'));
    const std::string packed = dir.file("big.z");
    ASSERT_EQ(cli({"lzw", "compress", big, packed}).status, 0);
    const std::string out = dir.file("out");
    // Known old contents tell an untouched output from one that was truncated or partly written.
    writeAll(out, "the old contents");
    std::vector<std::string> argv = FileSizeLimit::commandPrefix(1'000'000);
    argv.insert(argv.end(), {ORVANE_CLI_PATH, "lzw", "decompress", packed, out});
    // The program's home is the test directory too, so the exact listing at the end would also
    // show a file left there.
    const auto r = runProcess(argv, {"ORVANE_HOME=" + dir.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("out: cannot be written"), std::string::npos) << r.err;
    EXPECT_EQ(readAll(out), "the old contents");
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"big", "big.z", "out"}));
}

TEST(CliOutput, StandardInputAndOutput) {
    TempDir dir;
    TestImage image;
    // dump -o -: the dump on standard output, no file named "-".
    auto r = cli({"dump", "classes", image.path(), "-o", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    // rfind with position 0 tries only the start of the text, so this means "begins with".
    EXPECT_EQ(r.out.rfind("classes\t", 0), 0u) << r.out.substr(0, 40);
    // A relative name, looked up in the test's own working directory.
    EXPECT_FALSE(exists("-"));
    // apply IMAGE -: the dump from standard input.
    writeAll(dir.file("edit.tsv"), "classes\tstrength\n3\t9\n");
    // The second argument of cli is the file given to the program as standard input.
    r = cli({"apply", image.path(), "-"}, dir.file("edit.tsv"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("classes 3"), std::string::npos) << r.out;
    // Read from the image's bytes and not through another dump, so an error shared by writing and
    // reading cannot hide. The mask compares the low five bits only.
    EXPECT_EQ(readRange(image.path(), 0xD395CC + 300, 1)[0] & 0x1F, 9);
    // lzw compress - - and back.
    writeAll(dir.file("text"), "abcabcabc");
    r = cli({"lzw", "compress", "-", "-"}, dir.file("text"));
    ASSERT_EQ(r.status, 0) << r.err;
    // The compressed bytes go through the captured output and a file, so any translation on the
    // way, such as of line ends, would break the round trip.
    writeAll(dir.file("text.z"), r.out);
    r = cli({"lzw", "decompress", "-", "-"}, dir.file("text.z"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "abcabcabc");
    // patch import IMAGE -.
    TestImage source;
    // These bytes are only in the source image, so finding them in the other one shows that the
    // patch read from standard input was applied.
    source.put(19'005'528, {4, 5, 6});
    ASSERT_EQ(cli({"patch", "export", source.path(), dir.file("p.dat")}).status, 0);
    r = cli({"patch", "import", image.path(), "-"}, dir.file("p.dat"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(image.get(19'005'528, 3), (std::vector<std::uint8_t>{4, 5, 6}));
    EXPECT_NE(cli({"history", image.path()}).out.find("patch import (standard input)"),
              std::string::npos);
}

// The null device takes any command's output in its default format, with nothing said: it has
// no extension to choose one, as standard output has none.
TEST(CliOutput, TheNullDeviceTakesTheDefaultFormat) {
    TempDir dir;
    const std::string demo = dir.file("demo.iso");
    ASSERT_EQ(cli({"demo", demo}).status, 0);
    const std::vector<std::vector<std::string>> lines = {
        {"dump", "items", demo},   {"dump", "enemies", demo}, {"diff", demo},
        {"projection", demo, "3"}, {"find", demo, "ソード"},  {"where-used", demo, "item", "1"},
    };
    for (std::vector<std::string> args : lines) {
        // The option goes on the end of every line, so the same six commands would otherwise print
        // their result on standard output.
        args.insert(args.end(), {"-o", nullDevice()});
        const ProcessResult r = cli(args);
        EXPECT_EQ(r.status, 0) << args.front() << ": " << r.err;
        // Both streams must be empty: no warning about the missing extension, and no result sent
        // to standard output instead.
        EXPECT_EQ(r.err, "") << args.front();
        EXPECT_EQ(r.out, "") << args.front();
    }
    // A name with no extension is still refused: only the null device is let through.
    const ProcessResult r = cli({"dump", "items", demo, "-o", dir.file("items")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("a dump is written as .tsv, .csv or .json"), std::string::npos) << r.err;
}

TEST(CliOutput, HelpAnywhereVersionAndUsageErrors) {
    TempDir dir;
    // IMG, IN and the like are placeholders, not files made here. Help has to win before a file is
    // opened or a missing argument is reported.
    const std::vector<std::vector<std::string>> commands = {
        {"info", "IMG"},
        {"demo", "PATH"},
        {"lzw", "compress", "IN", "OUT"},
        {"lzw", "decompress", "IN", "OUT"},
        {"patch", "export", "IMG"},
        {"patch", "import", "IMG", "P"},
        {"dump", "items", "IMG"},
        {"apply", "IMG", "F"},
        {"diff", "IMG"},
        {"restore", "items", "IMG", "1"},
        {"history", "IMG"},
        {"undo", "IMG"},
        {"redo", "IMG"},
    };
    for (const auto& words : commands) {
        // How many leading words name the command: two for "patch export", one for "dump", whose
        // "items" is already an argument.
        const std::size_t names = words[0] == "lzw" || words[0] == "patch" ? 2 : 1;
        std::string usage = "Usage: orvane-cli";
        for (std::size_t i = 0; i < names; ++i) usage += " " + words[i];
        // --help or -h after the command's name, in the middle and at the end.
        for (std::size_t at = names; at <= words.size(); ++at) {
            for (const char* flag : {"--help", "-h"}) {
                std::vector<std::string> args = words;
                args.insert(args.begin() + static_cast<std::ptrdiff_t>(at), flag);
                const auto r = cli(args);
                EXPECT_EQ(r.status, 0) << args.back();
                EXPECT_NE(r.out.find(usage), std::string::npos) << r.out;
            }
        }
        // help COMMAND says the same, naming the command as it is typed.
        std::vector<std::string> help{"help"};
        // Only the words of the name are copied: "help patch export" must show "Usage: orvane-cli
        // patch export [OPTIONS]".
        help.insert(help.end(), words.begin(), words.begin() + static_cast<std::ptrdiff_t>(names));
        const auto r = cli(help);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(usage + " [OPTIONS]"), std::string::npos) << r.out;
    }
    // In places such as the output of lzw compress the flag could be taken for a file name; no
    // such file may have been made.
    EXPECT_FALSE(exists("--help"));
    EXPECT_FALSE(exists("-h"));

    auto r = cli({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("orvane-cli 2.0", 0), 0u) << r.out;
    // Exit code 2 marks a command line that is wrong, 1 a command that was understood but failed.
    // The unknown option must be reported before the image is looked at.
    r = cli({"dump", "items", "x.iso", "--frobnicate"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--frobnicate"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Usage: orvane-cli dump [OPTIONS] [TABLE] [IMAGE]"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    r = cli({"help"});  // the program's own help, every command listed
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Usage: orvane-cli [OPTIONS] SUBCOMMAND"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("where-used"), std::string::npos) << r.out;
    r = cli({"help", "frobnicate"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(cli({"frobnicate"}).status, 2);
    EXPECT_EQ(cli({"restore", "items", "x.iso"}).status, 2);  // neither NUMBER nor --all
    // After --, a word is a file name, whatever it looks like.
    r = cli({"info", "--", "--help"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--help: no such file"), std::string::npos) << r.err;
}

// Every command names a file problem in the same words: missing, locked, wrong size.
TEST(CliOutput, EveryCommandNamesImageProblemsAlike) {
    TempDir dir;
    TestImage locked;
    // Declared after the image it locks, so it is destroyed first, and held through all the runs
    // below.
    ForeignLock lock(locked.path());
    TestImage odd(12345);
    // A header with no rows: the edit file exists, which leaves the image as the thing for apply
    // to complain about.
    writeAll(dir.file("d.tsv"), "items\tname\n");
    // Each message begins with the colon, so path and message joined must appear as one piece,
    // which also checks that the image is the file named.
    const std::pair<std::string, std::string> images[] = {
        {dir.file("missing.iso"), ": no such file"},
        {locked.path(), ": in use by another process"},
        {odd.path(), ": 12345 bytes is not an accepted image size"},
    };
    const std::vector<std::function<std::vector<std::string>(const std::string&)>> commands = {
        [](const std::string& i) {
            return std::vector<std::string>{"info", i};
        },
        [&](const std::string& i) {
            return std::vector<std::string>{"dump", "items", i, "-o", dir.file("x.tsv")};
        },
        [&](const std::string& i) {
            return std::vector<std::string>{"apply", i, dir.file("d.tsv")};
        },
        [](const std::string& i) {
            return std::vector<std::string>{"diff", i};
        },
        [](const std::string& i) {
            return std::vector<std::string>{"restore", "items", i, "1"};
        },
        [&](const std::string& i) {
            return std::vector<std::string>{"patch", "export", i, dir.file("p")};
        },
        [&](const std::string& i) {
            // No patch exists at this path, since the exports above are refused. The import must
            // still name the image's problem, so the image is checked before the patch is missed.
            return std::vector<std::string>{"patch", "import", i, dir.file("p")};
        },
        [](const std::string& i) {
            return std::vector<std::string>{"undo", i};
        },
        [](const std::string& i) {
            return std::vector<std::string>{"redo", i};
        },
    };
    // Three images by nine commands. None of the runs may succeed, so their order does not matter.
    for (const auto& [path, message] : images) {
        for (const auto& command : commands) {
            const auto args = command(path);
            const auto r = cli(args);
            EXPECT_EQ(r.status, 1) << args[0] << " " << path;
            EXPECT_NE(r.err.find(path + message), std::string::npos) << args[0] << ": " << r.err;
        }
    }
    // history stands outside the table because only the missing image is checked for it.
    const auto r = cli({"history", dir.file("missing.iso")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("missing.iso: no such file"), std::string::npos) << r.err;
    // The refused dumps and exports must not have created their outputs.
    EXPECT_FALSE(exists(dir.file("x.tsv")));
    EXPECT_FALSE(exists(dir.file("p")));
}
