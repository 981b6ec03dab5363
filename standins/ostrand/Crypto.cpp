/*
 * Wraps OpenSSL for random values, digests, Base64 and password hashes, and checks the form of
 * GUID and UTF-8 texts. RandomBytes feeds the GUIDs, tokens and salts; both kinds of GUID are
 * printed by GuidText. HashSecret writes a text of four parts that VerifySecret splits and
 * recomputes, so the two must agree on its layout. The functions share no state of their own.
 */
#include "standins/ostrand/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace cvp::standin {

namespace {

std::string GuidText(const unsigned char* b) {
    // 32 digits, 4 dashes and the closing null make 37.
    char buf[37];
    std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return buf;
}

// Empty pieces are kept, so "a$$b" gives "a", "" and "b", and an empty text gives one empty part.
// VerifySecret relies on this to count its four parts.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t pos = text.find(sep, start);
        parts.push_back(text.substr(start, pos - start));
        if (pos == std::string::npos) return parts;
        start = pos + 1;
    }
}

std::string Pbkdf2(const std::string& secret, const std::string& salt, int iterations, size_t length) {
    std::string out(length, '\0');
    if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), static_cast<int>(length),
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

}  // namespace

std::string RandomBytes(size_t n) {
    std::string out(n, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)
        throw std::runtime_error("random generator failed");
    return out;
}

std::string RandomGuid() {
    std::string r = RandomBytes(16);
    auto* b = reinterpret_cast<unsigned char*>(r.data());
    // The upper half of byte 6 becomes the version digit 4 (0xab turns into 0x4b), and the top two
    // bits of byte 8 become 10, so that its first digit is 8, 9, a or b.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    return GuidText(b);
}

std::string NameGuid(const std::string& text) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    // Marks the GUID as version 5. Of the 20 digest bytes GuidText prints the first 16. The text
    // is hashed without a namespace GUID before it, so a standard version 5 generator given a
    // namespace yields other values.
    digest[6] = static_cast<unsigned char>((digest[6] & 0x0f) | 0x50);
    digest[8] = static_cast<unsigned char>((digest[8] & 0x3f) | 0x80);
    return GuidText(digest);
}

// 16 bytes give 24 Base64 characters, of which two are padding, so the token has 22. Base64Decode
// does not take this form back, since it refuses '-' and '_'.
std::string RandomToken(size_t bytes) {
    std::string t = Base64Encode(RandomBytes(bytes));
    std::replace(t.begin(), t.end(), '+', '-');
    std::replace(t.begin(), t.end(), '/', '_');
    t.erase(std::remove(t.begin(), t.end(), '='), t.end());
    return t;
}

std::string Sha256Hex(const std::string& data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    std::string hex;
    char buf[3];
    for (unsigned char c : digest) {
        std::snprintf(buf, sizeof buf, "%02x", c);
        hex += buf;
    }
    return hex;
}

std::string Base64Encode(const std::string& data) {
    // EVP_EncodeBlock also writes a closing null, hence the extra byte: 16 bytes need 4 * 6 + 1 =
    // 25, and the resize cuts the text to 24.
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

bool Base64Decode(const std::string& text, std::string& out) {
    if (text.size() % 4 != 0) return false;
    // EVP_DecodeBlock skips white space at the ends by itself, which would upset the length
    // computed below, so it is refused here.
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=')) return false;
    out.assign(3 * text.size() / 4 + 1, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return false;
    size_t len = static_cast<size_t>(n);
    // EVP_DecodeBlock counts three bytes for every four characters, padding included: 24
    // characters ending in "==" report 18 bytes, of which 16 are data.
    if (!text.empty() && text.back() == '=') --len;
    if (text.size() > 1 && text[text.size() - 2] == '=') --len;
    out.resize(len);
    return true;
}

std::string HashSecret(const std::string& secret, int iterations) {
    std::string salt = RandomBytes(16);
    // The iteration count travels with the hash, so a changed default leaves stored hashes
    // verifiable.
    return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + Base64Encode(salt) + "$" +
           Base64Encode(Pbkdf2(secret, salt, iterations, 32));
}

bool VerifySecret(const std::string& secret, const std::string& hashed) {
    std::vector<std::string> parts = Split(hashed, '$');
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") return false;
    int iterations = 0;
    try {
        iterations = std::stoi(parts[1]);
    } catch (...) {
        return false;
    }
    std::string salt, expected;
    // The upper bound limits the time one check can take. An empty hash must fail here, because
    // comparing zero bytes below would accept any secret.
    if (iterations < 1 || iterations > 10000000 || !Base64Decode(parts[2], salt) || !Base64Decode(parts[3], expected) ||
        expected.empty())
        return false;
    // The stored hash sets the length to derive, so both sides of the comparison have the same
    // size.
    std::string actual = Pbkdf2(secret, salt, iterations, expected.size());
    return CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) == 0;
}

bool IsGuid(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsUtf8(std::string_view text) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = byte(i);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // the length of the sequence and the range of its second byte, which excludes the overlong
        // forms, the surrogates and what lies beyond U+10FFFF
        size_t length = 0;
        // The usual range of a continuation byte; some lead bytes narrow it. E0 80 80 fails
        // because its second byte is below A0, and ED A0 80, the surrogate U+D800, because A0 is
        // above 9F.
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // The length is tested first, so a sequence cut off by the end of the text is refused
        // before its missing bytes are read.
        if (text.size() - i < length || byte(i + 1) < low || byte(i + 1) > high) return false;
        for (size_t k = 2; k < length; ++k)
            if ((byte(i + k) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

}  // namespace cvp::standin
