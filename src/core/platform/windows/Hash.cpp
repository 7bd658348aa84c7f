/*
 * Computes MD5, SHA-1 or SHA-256 digests through Windows CNG. The constructor opens the algorithm
 * and a hash object, update feeds it in any number of calls, and finish yields the digest once. A
 * shared failed flag turns later calls into no-ops, so errors surface only as finish's empty
 * vector.
 */
#include "core/platform/Hash.h"

// clang-format off
#include <windows.h>  // before bcrypt.h, which needs its types
#include <bcrypt.h>
// clang-format on

namespace orvane::core::platform {

struct Hasher::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    ULONG length = 0;
    bool failed = false;
    // The hash goes before the provider it was created from; null handles from a partly failed
    // setup are skipped.
    ~State() {
        if (hash) ::BCryptDestroyHash(hash);
        if (algorithm) ::BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};

Hasher::Hasher(HashKind kind) : m_state(std::make_unique<State>()) {
    const wchar_t* name = kind == HashKind::Md5    ? BCRYPT_MD5_ALGORITHM
                          : kind == HashKind::Sha1 ? BCRYPT_SHA1_ALGORITHM
                                                   : BCRYPT_SHA256_ALGORITHM;
    State& s = *m_state;
    ULONG got = 0;
    // Each call needs the previous one's result, so || stops at the first failure.
    s.failed = !BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&s.algorithm, name, nullptr, 0)) ||
               !BCRYPT_SUCCESS(::BCryptGetProperty(s.algorithm, BCRYPT_HASH_LENGTH,
                                                   reinterpret_cast<PUCHAR>(&s.length),
                                                   sizeof s.length, &got, 0)) ||
               !BCRYPT_SUCCESS(::BCryptCreateHash(s.algorithm, &s.hash, nullptr, 0, nullptr, 0, 0));
}

// Defaulted here, where State is complete. A moved-from Hasher has no state: only destroy or
// reassign it.
Hasher::~Hasher() = default;
Hasher::Hasher(Hasher&&) noexcept = default;
Hasher& Hasher::operator=(Hasher&&) noexcept = default;

void Hasher::update(std::span<const std::uint8_t> bytes) {
    // CNG takes at most a ULONG's worth at a time.
    constexpr std::size_t kPiece = std::size_t{1} << 30;
    while (!m_state->failed && !bytes.empty()) {
        // 2.5 GiB goes in as 1, 1 and 0.5 GiB.
        const std::size_t n = std::min(bytes.size(), kPiece);
        m_state->failed = !BCRYPT_SUCCESS(::BCryptHashData(
            m_state->hash, const_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(n), 0));
        bytes = bytes.subspan(n);
    }
}

std::vector<std::uint8_t> Hasher::finish() {
    if (m_state->failed) return {};
    std::vector<std::uint8_t> out(m_state->length);
    // Set even on success: a finished hash object takes no more data.
    m_state->failed = true;
    if (!BCRYPT_SUCCESS(::BCryptFinishHash(m_state->hash, out.data(), m_state->length, 0)))
        return {};
    return out;
}

}  // namespace orvane::core::platform
