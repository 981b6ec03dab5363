#pragma once
// Random identifiers, hashes and salted password hashes of the stand-in server (OpenSSL), and the
// checks of identifiers and texts that requests carry.
#include <string>
#include <string_view>

namespace cvp::standin {

// n random bytes from the OpenSSL generator.
std::string RandomBytes(size_t n);
// A random GUID in lower-case 8-4-4-4-12 form.
std::string RandomGuid();
// A GUID derived from a text (SHA-1 name-based form), stable across runs.
std::string NameGuid(const std::string& text);
// URL-safe Base64 of random bytes, for tokens.
std::string RandomToken(size_t bytes);
std::string Sha256Hex(const std::string& data);
std::string Base64Encode(const std::string& data);
// Decodes standard Base64; false on malformed input.
bool Base64Decode(const std::string& text, std::string& out);

// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>" of a secret with a fresh salt.
std::string HashSecret(const std::string& secret, int iterations = 60000);
// Checks a secret against HashSecret's form in constant time; false for a malformed hash.
bool VerifySecret(const std::string& secret, const std::string& hashed);

// True for a GUID text without braces (either case of hexadecimal digits).
bool IsGuid(const std::string& text);
std::string Lower(std::string text);
// True for well-formed UTF-8 (no overlong forms, surrogates or code points beyond U+10FFFF), as a
// JSON text must be.
bool IsUtf8(std::string_view text);

}  // namespace cvp::standin
