/*
 * Computes digests through OpenSSL's EVP interface. The constructor picks the algorithm and starts
 * the context, update feeds it and finish takes the result. An error in the first two steps sets a
 * flag that turns later updates into no-ops and makes finish return an empty vector.
 */
#include "core/platform/Hash.h"

#include <openssl/evp.h>

namespace orvane::core::platform {

struct Hasher::State {
    EVP_MD_CTX* context = nullptr;
    bool failed = false;
    ~State() { EVP_MD_CTX_free(context); }
};

Hasher::Hasher(HashKind kind) : m_state(std::make_unique<State>()) {
    const EVP_MD* md = kind == HashKind::Md5    ? EVP_md5()
                       : kind == HashKind::Sha1 ? EVP_sha1()
                                                : EVP_sha256();
    m_state->context = EVP_MD_CTX_new();
    m_state->failed = !m_state->context || EVP_DigestInit_ex(m_state->context, md, nullptr) != 1;
}

Hasher::~Hasher() = default;
Hasher::Hasher(Hasher&&) noexcept = default;
Hasher& Hasher::operator=(Hasher&&) noexcept = default;

void Hasher::update(std::span<const std::uint8_t> bytes) {
    if (m_state->failed || bytes.empty()) return;
    m_state->failed = EVP_DigestUpdate(m_state->context, bytes.data(), bytes.size()) != 1;
}

std::vector<std::uint8_t> Hasher::finish() {
    if (m_state->failed) return {};
    std::vector<std::uint8_t> out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_state->context, out.data(), &length) != 1) return {};
    // A finalised context must take no more data, so the failure flag also marks it as used up.
    m_state->failed = true;
    out.resize(length);
    return out;
}

}  // namespace orvane::core::platform
