#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orvane::core::platform {

// The digests that mod hubs publish for an image. Computed by the system's cryptographic library
// (OpenSSL's libcrypto on Linux, Windows' own CNG there), never by code of ours.
enum class HashKind { Md5, Sha1, Sha256 };

// One digest taken over bytes given piece by piece.
class Hasher {
public:
    explicit Hasher(HashKind kind);
    ~Hasher();
    Hasher(Hasher&&) noexcept;
    Hasher& operator=(Hasher&&) noexcept;
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;

    void update(std::span<const std::uint8_t> bytes);
    // The digest of everything given (16, 20 or 32 bytes); empty where the library failed. The
    // hasher is then spent.
    std::vector<std::uint8_t> finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Bytes as lower-case hex, as the sum tools print a digest.
inline std::string hexDigits(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

}  // namespace orvane::core::platform
