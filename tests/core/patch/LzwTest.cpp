/*
 * Exercises the LZW compressor and decompressor and the CRC-32 functions against fixed bytes,
 * against each other and against damaged input. Helpers build repeatable data from seeded
 * generators, so sizes and checksums can be pinned as constants. A stream is a run of packets,
 * each a count byte followed by that many bytes, which together carry codes packed from the lowest
 * bit up. Most LZW tests compress such data, expand it again whole, in pieces or cut short, and
 * compare the result with the input. The CRC tests then compare the fast function with known
 * values, the portable version and, where built in, zlib.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#ifdef ORVANE_TEST_ZLIB
#include <zlib.h>
#endif

#include "core/base/Crc32.h"
#include "core/patch/Lzw.h"
#include "support/TestImage.h"

using namespace orvane::core;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The C++ standard fixes the output of mt19937, so one seed gives the same bytes on every
// platform. The sizes and checksums pinned below depend on that and on the low byte of each draw
// being kept.
Bytes randomBytes(std::size_t n, unsigned seed = 1) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

// Like the work file of a patch: mostly zeros and repeating 56-byte records.
Bytes tableLike(std::size_t n) {
    Bytes b(n, 0);
    std::mt19937 rng(7);
    Bytes record = randomBytes(56, 3);
    // Only whole records are copied, so up to 55 bytes at the end stay zero.
    for (std::size_t at = 0; at + 56 <= n; at += 56) {
        if (at % 4096 < 2048) continue;  // runs of zeros between the tables
        // One byte changes before each copy, so neighbouring records are nearly but not quite
        // alike. Since C++17 the right side is evaluated first: the value is drawn before the
        // position. Splitting the line in the other order would change the data and the pinned
        // checksums.
        record[rng() % 56] = static_cast<std::uint8_t>(rng() % 100);
        std::copy(record.begin(), record.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return b;
}

Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }

// The packets of a stream, checked for form: counts 1–255, every one but the last 255.
std::vector<std::size_t> packetSizes(const Bytes& stream) {
    std::vector<std::size_t> sizes;
    // Steps over the count byte and its payload. A zero count still advances by one, so the loop
    // ends on any input, and a count reaching past the end is recorded as it stands.
    for (std::size_t at = 0; at < stream.size(); at += 1u + stream[at]) sizes.push_back(stream[at]);
    return sizes;
}

// Checks the form of the stream as well as its content. A failed ASSERT leaves only this helper,
// not the calling test, which goes on with its next input.
void expectRoundTrip(const Bytes& input, const char* what) {
    const Bytes stream = lzw::compress(input);
    const auto sizes = packetSizes(stream);
    // Written as i + 1 < size because size - 1 would wrap around for an empty list; that case is
    // caught after the loop, before back() is used.
    for (std::size_t i = 0; i + 1 < sizes.size(); ++i) ASSERT_EQ(sizes[i], 255u) << what;
    ASSERT_FALSE(sizes.empty());
    EXPECT_GE(sizes.back(), 1u) << what;
    const lzw::Expansion e = lzw::decompress(stream);
    EXPECT_TRUE(e.endCode) << what;
    EXPECT_EQ(e.repairs, 0) << what;
    ASSERT_EQ(e.bytes.size(), input.size()) << what;
    EXPECT_TRUE(e.bytes == input) << what;
}

}  // namespace

TEST(Lzw, WorkedExamples) {
    // The codes 256, 97, 98, 99 and 257 at 9 bits each make 45 bits, so 6 bytes, which is the
    // leading count. The low 8 bits of 256 give 0x00; its top bit and the low 7 bits of 97 give
    // 0xC3.
    EXPECT_EQ(lzw::compress(text("abc")), (Bytes{0x06, 0x00, 0xC3, 0x88, 0x19, 0x13, 0x10}));
    // Empty input still has a clear code and an end code: 18 bits, so 3 bytes after the count.
    EXPECT_EQ(lzw::compress({}), (Bytes{0x03, 0x00, 0x03, 0x02}));
    // Eight 9-bit codes (clear, six bytes, end) fill 72 bits exactly: no extra byte.
    EXPECT_EQ(lzw::compress(text("abcdef")).size(), 1u + 9u);
    // One more code makes 81 bits, which need 11 bytes.
    EXPECT_EQ(lzw::compress(text("abcdefg")).size(), 1u + 11u);
}

TEST(Lzw, StreamsStayByteForByteWhatTheyWere) {
    // Patches made by earlier versions are compared byte for byte by users and tools: however
    // the compressor finds its strings, fed whole or in pieces, it makes these same streams.
    Bytes mixed = randomBytes(50000, 9);
    const Bytes table = tableLike(300000);
    mixed.insert(mixed.end(), table.begin(), table.end());
    const struct {
        const char* what;
        Bytes input;
        std::size_t size;
        std::uint32_t crc;
    } cases[] = {
        {"table-like work file", tableLike(2'548'976), 488940, 0x9C588E65u},
        {"random", randomBytes(300000), 412523, 0x2D99706Du},
        {"one byte repeated", Bytes(100000, 0xAA), 533, 0x88937CCEu},
        {"random then table-like", mixed, 126556, 0x400C1109u},
    };
    for (const auto& c : cases) {
        const Bytes whole = lzw::compress(c.input);
        // Size and CRC stand in for the whole stream, which would be too long to list here. A
        // deliberate change of the format, or of the data helpers, needs new constants.
        EXPECT_EQ(whole.size(), c.size) << c.what;
        EXPECT_EQ(crc32(whole), c.crc) << c.what;
        for (std::size_t piece : {1u, 3564u, 4097u, 65536u}) {
            // Feeding byte by byte is left out only for the input of 2,548,976 bytes; the mixed
            // one, at 350,000, still goes through it.
            if (piece == 1 && c.input.size() > 400000) continue;
            lzw::Compressor compressor;
            for (std::size_t at = 0; at < c.input.size(); at += piece)
                compressor.feed(
                    std::span(c.input).subspan(at, std::min(piece, c.input.size() - at)));
            compressor.finish();
            EXPECT_TRUE(compressor.output() == whole) << c.what << ", in pieces of " << piece;
        }
    }
}

TEST(Lzw, EmptyStreamExpandsToNothing) {
    const lzw::Expansion e = lzw::decompress(Bytes{0x03, 0x00, 0x03, 0x02});
    EXPECT_TRUE(e.bytes.empty());
    EXPECT_TRUE(e.endCode);
    EXPECT_EQ(e.repairs, 0);
}

TEST(Lzw, RoundTrips) {
    expectRoundTrip({}, "empty");
    expectRoundTrip({0x42}, "one byte");
    expectRoundTrip(text("TOBEORNOTTOBEORTOBEORNOT#"), "repeats");
    // In a run of one byte the compressor uses a code right after defining it, before the decoder
    // has the entry. The decoder must then build the string from the previous one plus its own
    // first byte.
    expectRoundTrip(Bytes(100000, 0xAA), "one byte repeated (KwKwK strings)");
    expectRoundTrip(randomBytes(300000), "random, with clear codes inside the stream");
    expectRoundTrip(tableLike(2'548'976), "table-like work file");
}

TEST(Lzw, RoundTripsAtEveryWidthSwitch) {
    const Bytes random = randomBytes(20000, 11);
    // The targets lie on either side of 512, 1024, 2048 and 4096, where compressor and
    // decompressor have to change width or start over at the same code.
    for (int target : {511, 512, 1023, 1024, 2047, 2048, 4095, 4096}) {
        // The shortest prefix of the input that leaves free_code at the target value.
        lzw::Compressor probe;
        std::size_t length = 0;
        // Feeding single bytes lets the probe stop at the exact count that reaches the target. If
        // the random bytes ran out first, the assertion below would end the test.
        while (probe.freeCode() != target && length < random.size())
            probe.feed({&random[length++], 1});
        ASSERT_EQ(probe.freeCode(), target);
        for (std::size_t n : {length - 1, length, length + 1}) {
            // The temporary string behind c_str() lives until the call returns, so the pointer
            // stays valid throughout the helper.
            expectRoundTrip(Bytes(random.begin(), random.begin() + static_cast<std::ptrdiff_t>(n)),
                            ("free_code " + std::to_string(target)).c_str());
        }
    }
}

TEST(Lzw, LastPacketFullWhenDataIsAMultipleOf255) {
    const Bytes random = randomBytes(4000, 5);
    int found = 0;
    for (std::size_t n = 200; n < random.size() && found < 3; ++n) {
        const Bytes input(random.begin(), random.begin() + static_cast<std::ptrdiff_t>(n));
        const Bytes stream = lzw::compress(input);
        // A full packet takes 256 bytes with its count, while a shorter last one leaves a
        // remainder of 2 to 255. An empty closing packet would leave 1, so no length would pass
        // here and the count of three would fail.
        if (stream.size() % 256 != 0) continue;
        ++found;
        const auto sizes = packetSizes(stream);
        EXPECT_EQ(sizes.back(), 255u);  // a full last packet, and no empty one after it
        EXPECT_EQ(sizes.size() * 256, stream.size());
        expectRoundTrip(input, "multiple of 255");
    }
    EXPECT_EQ(found, 3);
}

TEST(Lzw, DecompressorsKeepTheirOwnState) {
    const Bytes a = randomBytes(5000, 1), b = tableLike(5000);
    const Bytes sa = lzw::compress(a), sb = lzw::compress(b);
    lzw::Decompressor da(sa), db(sb);
    Bytes oa, ob;
    for (;;) {  // interleaved byte by byte
        const int x = da.next(), y = db.next();
        // The result is compared as an int before it is narrowed, since the end code would
        // otherwise turn into an ordinary byte. Both inputs are 5000 bytes long, so correct
        // decoders end in the same round.
        if (x != lzw::kEndCode) oa.push_back(static_cast<std::uint8_t>(x));
        if (y != lzw::kEndCode) ob.push_back(static_cast<std::uint8_t>(y));
        if (x == lzw::kEndCode && y == lzw::kEndCode) break;
    }
    EXPECT_TRUE(oa == a);
    EXPECT_TRUE(ob == b);
}

TEST(Lzw, TruncatedStreamsEndWithAPrefixOfTheInput) {
    const Bytes input = tableLike(20000);
    const Bytes stream = lzw::compress(input);
    // Every cut loses at least the last byte, which holds part of the end code, so that code can
    // never be seen. The first cut, 0, tests an empty stream.
    for (std::size_t cut = 0; cut < stream.size(); cut += 37) {
        const lzw::Expansion e = lzw::decompress(
            Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_FALSE(e.endCode) << cut;
        // Must come before std::equal, which reads as many bytes of the input as were decoded.
        ASSERT_LE(e.bytes.size(), input.size());
        EXPECT_TRUE(std::equal(e.bytes.begin(), e.bytes.end(), input.begin())) << cut;
    }
}

TEST(Lzw, CorruptCodesAreRepairedAndReported) {
    // 9-bit codes LSB first: clear, 300 (check 1 → 0), 'a', 700 (> max_code: check 2), end.
    auto pack = [](std::initializer_list<int> codes) {
        Bytes data;
        std::uint32_t acc = 0;
        int bits = 0;
        for (int c : codes) {
            // At most 7 bits are left over when the next 9 are added, so 32 bits are ample. Five
            // codes make 45 bits: five full bytes, and 5 bits flushed after the loop.
            acc |= static_cast<std::uint32_t>(c) << bits;
            for (bits += 9; bits >= 8; bits -= 8, acc >>= 8)
                data.push_back(static_cast<std::uint8_t>(acc));
        }
        if (bits) data.push_back(static_cast<std::uint8_t>(acc));
        // The count is a single byte, so this helper suits only code lists that pack into 255
        // bytes or fewer.
        data.insert(data.begin(), static_cast<std::uint8_t>(data.size()));
        return data;
    };
    orvane::test::TempDir dir;
    const std::string log = dir.file("log");
    std::FILE* f = std::fopen(log.c_str(), "wb");
    const lzw::Expansion e = lzw::decompress(pack({256, 300, 'a', 500, 257}), f);
    // Closing flushes the buffered text; the log is read back below.
    std::fclose(f);
    EXPECT_EQ(e.repairs, 2);
    EXPECT_TRUE(e.endCode);
    // 0; 'a'; then the repaired code repeats the previous string plus its first byte: "a" + "a"
    EXPECT_EQ(e.bytes, (Bytes{0, 'a', 'a', 'a'}));
    // The last line appears although the end code was reached: endCode, not the log, tells whether
    // a stream was complete.
    EXPECT_EQ(orvane::test::readAll(log),
              "decompress size  9\n"
              "Corrupt data in LZWReadByte check 1.\n"
              "Corrupt data in LZWReadByte check 2.\n"
              "Premature end of file!\n");
}

TEST(Lzw, GarbageNeverHangsOrEscapesItsBuffers) {
    std::mt19937 rng(99);
    for (int round = 0; round < 300; ++round) {
        Bytes junk = randomBytes(rng() % 3000, static_cast<unsigned>(round));
        if (!junk.empty() && round % 2) junk[0] = 255;  // long first packet
        const lzw::Expansion e = lzw::decompress(junk);
        // Codes take at least 9 bits, so there are fewer codes than input bytes; the limit allows
        // 4096 bytes of output for each input byte.
        EXPECT_LE(e.bytes.size(), junk.size() * 4096);
    }
    // A packet shorter than its count ends decoding, keeping nothing of the short packet.
    const lzw::Expansion e = lzw::decompress(Bytes{0x10, 0x00, 0xC3});
    EXPECT_FALSE(e.endCode);
    EXPECT_TRUE(e.bytes.empty());
}

TEST(LzwFiles, CompressAndDecompressFilesWithDiagnostics) {
    orvane::test::TempDir dir;
    const Bytes input = tableLike(100000);
    orvane::test::writeAll(dir.file("in"), std::string(input.begin(), input.end()));
    const std::string log = dir.file("log");
    std::FILE* f = std::fopen(log.c_str(), "wb");
    EXPECT_TRUE(lzw::compressFile(dir.file("in"), dir.file("z"), f));
    lzw::FileExpansion result;
    EXPECT_TRUE(lzw::decompressFile(dir.file("z"), dir.file("out"), f, &result));
    EXPECT_FALSE(lzw::decompressFile(dir.file("missing"), dir.file("never"), f));
    // The two functions treat a missing input differently: both return false, but decompressFile
    // creates no output, while compressFile leaves a valid empty stream behind.
    EXPECT_FALSE(lzw::compressFile(dir.file("missing"), dir.file("empty.z"), f));
    std::fclose(f);
    EXPECT_EQ(orvane::test::readAll(dir.file("out")), std::string(input.begin(), input.end()));
    EXPECT_TRUE(result.endCode);
    EXPECT_FALSE(orvane::test::exists(dir.file("never")));
    // The length is given because the second byte is zero, where a plain C string would end.
    EXPECT_EQ(orvane::test::readAll(dir.file("empty.z")), std::string("\x03\x00\x03\x02", 4));
    EXPECT_EQ(orvane::test::readAll(log),
              "compress size  9\ndecompress size  9\nPremature end of file!\ncompress size  9\n");
}

TEST(Lzw, PulledInPiecesAndReadInPiecesGivesTheSameBytes) {
    const Bytes input = tableLike(300000);
    Bytes mixed = randomBytes(50000, 9);
    mixed.insert(mixed.end(), input.begin(), input.end());
    const Bytes stream = lzw::compress(mixed);
    for (std::size_t piece : {1u, 7u, 255u, 4095u, 4096u, 4097u, 65536u}) {
        std::size_t at = 0;
        lzw::Decompressor d([&](std::uint8_t* into, std::size_t size) {
            // Hands over at most one piece per call, however much is asked for, and returns 0 once
            // the stream is used up.
            const std::size_t n = std::min({size, piece, stream.size() - at});
            std::memcpy(into, stream.data() + at, n);
            at += n;
            return n;
        });
        Bytes out, chunk(piece);
        std::size_t n;
        while ((n = d.read(chunk)) > 0)
            out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_TRUE(out == mixed) << piece;
        EXPECT_TRUE(d.endedByEndCode());
    }
}

TEST(Lzw, InputLimitEndsTheStreamAndNothingBeyondIsRead) {
    const Bytes stream = lzw::compress(randomBytes(20000));
    std::size_t pulled = 0;
    lzw::Decompressor d(
        [&](std::uint8_t* into, std::size_t size) {
            // The source would go on to the end of the stream, so only the limit of 1000 can stop
            // the decoder early.
            const std::size_t n = std::min(size, stream.size() - pulled);
            std::memcpy(into, stream.data() + pulled, n);
            pulled += n;
            return n;
        },
        nullptr, 1000);
    Bytes out(100000);
    const std::size_t n = d.read(out);
    // At 9 bits or more a code, 1000 bytes hold at most 888 codes, and in random data almost every
    // code stands for one byte. The buffer has room for all 20,000, so it is not what ends the
    // read.
    EXPECT_LT(n, 1000u);
    EXPECT_FALSE(d.endedByEndCode());
}

TEST(Lzw, NoStreamIsLongerThanTheBound) {
    // Random bytes come closest: almost every byte is its own code.
    for (std::size_t n : {0u, 1u, 5000u, 2'548'976u}) {
        const std::size_t size = lzw::compress(randomBytes(n, 4)).size();
        EXPECT_LE(size, lzw::longestStream(n)) << n;
        if (n > 100000) {
            // The bound must also be tight: on the large input the real stream has to exceed nine
            // tenths of it, or a far too generous bound would pass unnoticed.
            EXPECT_GT(size, lzw::longestStream(n) * 9 / 10) << n;
        }
    }
}

TEST(Crc32, KnownValues) {
    // The standard check value of CRC-32, taken over the digits 1 to 9.
    EXPECT_EQ(orvane::core::crc32(text("123456789")), 0xCBF43926u);
    EXPECT_EQ(orvane::core::crc32(Bytes{}), 0u);
    // In two parts as in one.
    const Bytes all = randomBytes(1003);
    const auto half = std::span(all).first(501);
    // The second argument is the CRC of the bytes before, so 501 bytes followed by 502 must give
    // the same result as 1003 at once.
    EXPECT_EQ(orvane::core::crc32(std::span(all).subspan(501), orvane::core::crc32(half)),
              orvane::core::crc32(all));
}

// The folding CRC against the portable tables and zlib's: every length to 300 and long runs, at
// every alignment, continuing from other results, over random bytes and runs of one byte.
TEST(Crc32, FoldingAgreesWithThePortableTablesAndZlib) {
    const Bytes random = randomBytes(300'000, 9);
    const Bytes ones(70'016, 0xFF);  // room for every length at every offset
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 300; ++n) lengths.push_back(n);
    for (std::size_t n : {1023u, 1024u, 1025u, 4096u + 63u, 65'536u, 69'999u}) lengths.push_back(n);
    int cases = 0;
    for (const Bytes* source : {&random, &ones}) {
        // Sixteen consecutive offsets meet every address modulo 16, wherever the vector's storage
        // begins. The longest case ends at 15 + 69,999 = 70,014, within the 70,016 bytes of the
        // shorter source.
        for (std::size_t offset = 0; offset < 16; ++offset) {
            for (std::size_t n : lengths) {
                const auto bytes = std::span(*source).subspan(offset, n);
                // Every third length starts afresh from 0; the others continue from a varied
                // earlier result, with the product wrapping at 32 bits.
                const std::uint32_t seed =
                    n % 3 == 0 ? 0u : 0x9E3779B9u * static_cast<std::uint32_t>(n);
                const std::uint32_t fast = orvane::core::crc32(bytes, seed);
                ASSERT_EQ(fast, orvane::core::crc32Portable(bytes, seed)) << offset << " " << n;
#ifdef ORVANE_TEST_ZLIB
                ASSERT_EQ(fast, static_cast<std::uint32_t>(
                                    ::crc32(seed, bytes.data(), static_cast<uInt>(n))))
                    << offset << " " << n;
#endif
                ++cases;
            }
        }
    }
    // Shows that no combination was skipped: two sources, 16 offsets, and 301 short plus 6 long
    // lengths.
    EXPECT_EQ(cases, 2 * 16 * 307);
    EXPECT_EQ(orvane::core::crc32(random), orvane::core::crc32Portable(random));
}
