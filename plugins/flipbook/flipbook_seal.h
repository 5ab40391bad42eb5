// A protected web book's encryption, made to be undone by the browser's Web Crypto API:
// the key is PBKDF2-SHA-256 of the password (UTF-8) with a random 16-byte salt and
// kIterations rounds; every piece (the book's description, each picture, each sound) is
// AES-256-GCM with a random 12-byte nonce of its own and the piece's name as additional
// data, so that a piece cannot be passed off as another. A sealed piece is
// nonce | ciphertext | 16-byte tag.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace folivo::flipbook {

class TWebSeal {
public:
    static constexpr int kIterations = 600000;
    static constexpr int kSaltSize = 16;
    static constexpr int kNonceSize = 12;
    static constexpr int kTagSize = 16;

    // Derives the key (a fraction of a second: the rounds are the point). Throws
    // std::exception when the password is empty.
    explicit TWebSeal(const QString& password, int iterations = kIterations);
    // The same key again, from a known salt (tests).
    TWebSeal(const QString& password, const QByteArray& salt, int iterations = kIterations);
    ~TWebSeal();
    TWebSeal(const TWebSeal&) = delete;
    TWebSeal& operator=(const TWebSeal&) = delete;

    const QByteArray& Salt() const { return m_salt; }
    int Iterations() const { return m_iterations; }

    // Any thread, concurrently.
    QByteArray Seal(const QByteArray& plain, const QString& name) const;
    // The plain bytes, or a null array when the key, the name or the bytes are wrong.
    QByteArray Open(const QByteArray& sealed, const QString& name) const;

private:
    QByteArray m_salt;
    int m_iterations;
    std::array<std::uint8_t, 32> m_key{};
};

} // namespace folivo::flipbook
