#include "platform/ProtectedData.h"

#include "platform/Exception.h"
#include "platform/Paths.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace cvp {
namespace {

constexpr char kMagic[4] = {'C', 'V', 'P', 'D'};
constexpr unsigned char kVersion = 1;
constexpr std::size_t kHeaderSize = sizeof kMagic + 1;
constexpr std::size_t kIvSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr std::size_t kKeySize = 32;
using TKey = std::array<unsigned char, kKeySize>;

struct TCipherFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using TCipher = std::unique_ptr<EVP_CIPHER_CTX, TCipherFree>;

bool ReadAll(int fd, unsigned char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The key file is the user's own and nobody else's: owned by the user, no rights for others.
std::optional<TKey> ReadKey() {
    int fd = ::open(DataProtectionKeyFile().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    TKey key{};
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                    (st.st_mode & (S_IRWXG | S_IRWXO)) == 0 && st.st_size == static_cast<off_t>(kKeySize) &&
                    ReadAll(fd, key.data(), key.size());
    ::close(fd);
    if (!ok) return std::nullopt;
    return key;
}

TKey MakeOrReadKey() {
    if (auto key = ReadKey()) return *key;
    const std::filesystem::path file = DataProtectionKeyFile();
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    TKey key{};
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) throw Exception("no random bytes for the key");
    // A temporary of this process's own (0600): processes making the key at once must not
    // replace each other's temporary before it is linked.
    std::string tempName = file.string() + ".new.XXXXXX";
    int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0) throw Exception("cannot create the key file " + tempName);
    const std::filesystem::path temp = tempName;
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // Another process may have made the key meanwhile: the first one stays.
    if (!written || ::link(temp.c_str(), file.c_str()) != 0) {
        std::filesystem::remove(temp, ec);
        if (auto other = ReadKey()) return *other;
        throw Exception("cannot write the key file " + file.string());
    }
    std::filesystem::remove(temp, ec);
    return key;
}

}  // namespace

std::filesystem::path DataProtectionKeyFile() { return ConfigFolder() / "Tavrel" / "RuZovovez" / "DataProtection.key"; }

std::string ProtectData(const std::string& plain) {
    const TKey key = MakeOrReadKey();
    std::string out(kMagic, sizeof kMagic);
    out.push_back(static_cast<char>(kVersion));
    unsigned char iv[kIvSize];
    if (RAND_bytes(iv, sizeof iv) != 1) throw Exception("no random bytes for the seal");
    out.append(reinterpret_cast<const char*>(iv), sizeof iv);
    TCipher ctx(EVP_CIPHER_CTX_new());
    std::string cipher(plain.size() + kTagSize, '\0');
    int len = 0, tail = 0;
    auto* body = reinterpret_cast<unsigned char*>(cipher.data());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), iv) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(out.data()),
                          static_cast<int>(kHeaderSize)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), body, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), body + len, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, body + plain.size()) != 1)
        throw Exception("sealing failed");
    return out + cipher;
}

std::optional<std::string> UnprotectData(const std::string& sealed) {
    if (sealed.size() < kHeaderSize + kIvSize + kTagSize ||
        sealed.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0 ||
        static_cast<unsigned char>(sealed[sizeof kMagic]) != kVersion)
        return std::nullopt;
    const std::optional<TKey> key = ReadKey();
    if (!key) return std::nullopt;
    const auto* data = reinterpret_cast<const unsigned char*>(sealed.data());
    const unsigned char* iv = data + kHeaderSize;
    const unsigned char* body = iv + kIvSize;
    const std::size_t bodySize = sealed.size() - kHeaderSize - kIvSize - kTagSize;
    std::string plain(bodySize, '\0');
    TCipher ctx(EVP_CIPHER_CTX_new());
    int len = 0, tail = 0;
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key->data(), iv) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, data, static_cast<int>(kHeaderSize)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out, &len, body, static_cast<int>(bodySize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, const_cast<unsigned char*>(body + bodySize)) !=
            1 ||
        EVP_DecryptFinal_ex(ctx.get(), out + len, &tail) != 1)
        return std::nullopt;
    return plain;
}

}  // namespace cvp
