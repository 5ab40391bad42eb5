/*
 * Derives an AES key from a password and seals or opens named pieces of data with it. The key is
 * made once in the constructor and only read afterwards; each call builds its own cipher object,
 * which is what lets several threads share one seal. Seal puts the nonce in front of its result
 * and Open takes it from there, so besides the piece itself a reader needs only the key and the
 * name.
 */
#include "plugins/flipbook/flipbook_seal.h"

#include <botan/aead.h>
#include <botan/mem_ops.h>
#include <botan/pwdhash.h>
#include <botan/system_rng.h>

#include <stdexcept>

namespace folivo::flipbook {

namespace {

std::unique_ptr<Botan::AEAD_Mode> Cipher(Botan::Cipher_Dir direction,
                                         const std::array<std::uint8_t, 32>& key,
                                         const QString& name) {
    auto cipher = Botan::AEAD_Mode::create_or_throw("AES-256/GCM", direction);
    cipher->set_key(key.data(), key.size());
    // The name is authenticated but not stored in the piece, so Open must be given the very name
    // that Seal got. It has to be set before start.
    const QByteArray ad = name.toUtf8();
    cipher->set_associated_data(reinterpret_cast<const std::uint8_t*>(ad.constData()), ad.size());
    return cipher;
}

QByteArray RandomSalt() {
    QByteArray salt(TWebSeal::kSaltSize, '\0');
    Botan::system_rng().randomize(reinterpret_cast<std::uint8_t*>(salt.data()), salt.size());
    return salt;
}

} // namespace

TWebSeal::TWebSeal(const QString& password, int iterations)
    : TWebSeal(password, RandomSalt(), iterations) {}

TWebSeal::TWebSeal(const QString& password, const QByteArray& salt, int iterations)
    : m_salt(salt), m_iterations(iterations) {
    if (password.isEmpty() || iterations < 1) {
        throw std::invalid_argument("a protected web book needs a password");
    }
    // A copy of its own, so that the password's bytes can be wiped below; the caller's QString is
    // not touched.
    QByteArray utf8 = password.toUtf8();
    Botan::PasswordHashFamily::create_or_throw("PBKDF2(SHA-256)")
        ->from_params(static_cast<size_t>(iterations))
        ->derive_key(m_key.data(), m_key.size(), utf8.constData(), utf8.size(),
                     reinterpret_cast<const std::uint8_t*>(m_salt.constData()), m_salt.size());
    Botan::secure_scrub_memory(utf8.data(), utf8.size());
}

TWebSeal::~TWebSeal() {
    Botan::secure_scrub_memory(m_key.data(), m_key.size());
}

QByteArray TWebSeal::Seal(const QByteArray& plain, const QString& name) const {
    std::array<std::uint8_t, kNonceSize> nonce{};
    Botan::system_rng().randomize(nonce.data(), nonce.size());
    auto cipher = Cipher(Botan::ENCRYPTION, m_key, name);
    cipher->start(nonce.data(), nonce.size());
    Botan::secure_vector<std::uint8_t> buffer(plain.begin(), plain.end());
    // Encrypts in place and appends the tag, so the buffer grows by 16 bytes.
    cipher->finish(buffer);
    QByteArray sealed(reinterpret_cast<const char*>(nonce.data()), nonce.size());
    sealed.append(reinterpret_cast<const char*>(buffer.data()), static_cast<qsizetype>(buffer.size()));
    return sealed;
}

QByteArray TWebSeal::Open(const QByteArray& sealed, const QString& name) const {
    // At least 28 bytes: 12 of nonce and 16 of tag. Anything shorter would put the start of the
    // range below past its end.
    if (sealed.size() < kNonceSize + kTagSize) {
        return {};
    }
    try {
        auto cipher = Cipher(Botan::DECRYPTION, m_key, name);
        cipher->start(reinterpret_cast<const std::uint8_t*>(sealed.constData()), kNonceSize);
        Botan::secure_vector<std::uint8_t> buffer(sealed.begin() + kNonceSize, sealed.end());
        // Throws when the tag does not match, so altered bytes never leave as plain text.
        cipher->finish(buffer);
        return QByteArray(reinterpret_cast<const char*>(buffer.data()),
                          static_cast<qsizetype>(buffer.size()));
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace folivo::flipbook
