#include "gui/dialog/PictureCheck.h"

#include <zlib.h>

#include <QFile>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::gui {

namespace {

std::uint32_t get32be(const unsigned char* b) {
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

// Inflates what it is given and counts the bytes, up to a bound.
class Counter {
public:
    explicit Counter(qint64 bound) : m_bound(bound) { m_ok = inflateInit(&m_z) == Z_OK; }
    ~Counter() { inflateEnd(&m_z); }
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;

    // False once the bound is passed or the stream is broken.
    bool feed(const char* data, qint64 size) {
        m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        m_z.avail_in = static_cast<uInt>(size);
        while (m_ok && !m_ended && m_z.avail_in > 0) {
            m_z.next_out = m_scratch;
            m_z.avail_out = sizeof m_scratch;
            const int r = inflate(&m_z, Z_NO_FLUSH);
            m_total += static_cast<qint64>(sizeof m_scratch - m_z.avail_out);
            if (r == Z_STREAM_END)
                m_ended = true;
            else if (r == Z_BUF_ERROR)
                break;  // no progress possible with what is there
            else if (r != Z_OK)
                m_ok = false;
            if (m_total > m_bound) m_ok = false;
        }
        return m_ok;
    }

private:
    z_stream m_z{};
    unsigned char m_scratch[64 * 1024];
    qint64 m_bound;
    qint64 m_total = 0;
    bool m_ok = false;
    bool m_ended = false;
};

}  // namespace

bool inflatesWithinItsSize(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return true;  // the decoder will say it cannot read it
    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    char signature[8];
    if (file.read(signature, 8) != 8 || !std::equal(signature, signature + 8, kSignature))
        return true;
    std::optional<Counter> counter;
    std::vector<char> piece(256 * 1024);
    for (unsigned char head[8]; file.read(reinterpret_cast<char*>(head), 8) == 8;) {
        const std::uint32_t length = get32be(head);
        const std::uint32_t type = get32be(head + 4);
        if (type == get32be(reinterpret_cast<const unsigned char*>("IHDR")) && length >= 8) {
            unsigned char size[8];
            if (file.read(reinterpret_cast<char*>(size), 8) != 8) return false;
            // At most 8 bytes a pixel (16-bit RGBA), a filter byte a row, and the rows of the
            // seven passes of an interlaced picture.
            const qint64 width = get32be(size), height = get32be(size + 4);
            counter.emplace(height * (width * 8 + 8) + 64 * 1024);
            if (!file.seek(file.pos() + length - 8 + 4)) return false;
            continue;
        }
        if (type == get32be(reinterpret_cast<const unsigned char*>("IDAT"))) {
            if (!counter) return false;  // pixels before a header: no picture of ours
            for (qint64 left = length; left > 0;) {
                const qint64 n = file.read(
                    piece.data(), std::min<qint64>(left, static_cast<qint64>(piece.size())));
                if (n <= 0) return true;  // cut short: the decoder reports it
                if (!counter->feed(piece.data(), n)) return false;
                left -= n;
            }
            if (!file.seek(file.pos() + 4)) return true;
            continue;
        }
        if (type == get32be(reinterpret_cast<const unsigned char*>("IEND"))) break;
        if (!file.seek(file.pos() + qint64{length} + 4)) break;
    }
    return true;
}

}  // namespace orvane::gui
