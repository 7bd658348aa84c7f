// The whole-image digests: each of the four against what Debian's crc32, md5sum, sha1sum and
// sha256sum print for the same bytes, over files that end inside a piece, fill the ring of
// pieces more than once, and are empty; and a file that ends before the size asked for.
#include <gtest/gtest.h>

#include <fstream>

#include "core/image/ImageHash.h"
#include "support/TestImage.h"

using namespace orvane;

namespace {

std::string writeFile(const test::TempDir& dir, const std::string& bytes) {
    const std::string path = dir.file("data.bin");
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Seven pieces and three bytes of a pattern that repeats at no piece boundary.
std::string pattern() {
    std::string bytes(7 * core::kHashPiece + 3, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(((i * 131) ^ (i >> 9)) & 0xFF);
    return bytes;
}

}  // namespace

TEST(ImageHash, EachDigestIsWhatTheSumToolsPrint) {
    const struct {
        std::string bytes;
        core::ImageDigests expected;
    } cases[] = {
        {"",
         {"00000000", "d41d8cd98f00b204e9800998ecf8427e",
          "da39a3ee5e6b4b0d3255bfef95601890afd80709",
          "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"}},
        {"abc",
         {"352441c2", "900150983cd24fb0d6963f7d28e17f72",
          "a9993e364706816aba3e25717850c26c9cd0d89d",
          "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}},
        {pattern(),
         {"14a7218b", "09f576d209f0fa85e7306f249f8374cb",
          "a52ca0c69dbc011c88daf6bb7ae78e00804efcca",
          "544e6661be4b9209ae8297077b2b829aa326b59e01770fd215547fb65c032bda"}},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        auto file = core::ImageFile::open(writeFile(dir, c.bytes), core::OpenMode::Read);
        ASSERT_TRUE(file);
        std::vector<std::uint64_t> done;
        std::string error;
        const auto got = core::hashImage(
            *file, c.bytes.size(), [&](std::uint64_t d) { done.push_back(d); }, error);
        ASSERT_TRUE(got) << error;
        EXPECT_EQ(got->crc32, c.expected.crc32) << c.bytes.size();
        EXPECT_EQ(got->md5, c.expected.md5) << c.bytes.size();
        EXPECT_EQ(got->sha1, c.expected.sha1) << c.bytes.size();
        EXPECT_EQ(got->sha256, c.expected.sha256) << c.bytes.size();
        // Progress after each piece, rising to the whole.
        EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
        EXPECT_EQ(done.empty() ? 0 : done.back(), c.bytes.size());
        EXPECT_EQ(done.size(), (c.bytes.size() + core::kHashPiece - 1) / core::kHashPiece);
    }
}

TEST(ImageHash, AFileShorterThanItsSizeGivesNoDigests) {
    test::TempDir dir;
    const std::string bytes = pattern();
    auto file = core::ImageFile::open(writeFile(dir, bytes), core::OpenMode::Read);
    ASSERT_TRUE(file);
    for (const std::uint64_t size : {bytes.size() + 1, bytes.size() + core::kHashPiece * 9}) {
        std::string error;
        EXPECT_FALSE(core::hashImage(*file, size, nullptr, error)) << size;
        EXPECT_EQ(error, "the image could not be read to its end");
    }
}
