/*
 * Builds certificates in memory and serves one of them over real TLS, so a test can see which ones
 * a client accepts. MakeCertificate creates a key and a certificate, signed by itself or by an
 * issuer made earlier, and Pem gives the text form for a client's list of authorities.
 * TTlsTestServer takes one certificate, listens as soon as it is constructed and handles
 * connections one after another on its own thread. The test reads the two counters to tell a
 * refused handshake from an answered request. Destroying the server stops the thread and waits for
 * it.
 */
#pragma once
// Certificates made by OpenSSL for the test (a CA of the test, a stranger CA, server certificates
// of any name and validity) and a real TLS server on 127.0.0.1 (a free port) that shows one of
// them. A client that accepts the certificate gets the login's two answers ("connect/token",
// "api/settings/branding"), one request a connection.
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace cvp::test {

// With a functor type as deleter the pointers can be default constructed and filled later by
// reset, as MakeCertificate does. A function pointer as deleter would have to be passed at each
// construction.
struct TX509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct TKeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using TX509Ptr = std::unique_ptr<X509, TX509Free>;
using TKeyPtr = std::unique_ptr<EVP_PKEY, TKeyFree>;

// Owns both parts and can be moved but not copied. The key stays with the certificate because an
// issuer needs it to sign others.
struct TTestCertificate {
    TX509Ptr Cert;
    TKeyPtr Key;

    // Writes the certificate alone, without the key. The memory BIO owns the bytes, so they are
    // copied into the string before it is freed.
    std::string Pem() const {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
        PEM_write_bio_X509(bio.get(), Cert.get());
        char* data = nullptr;
        const long n = BIO_get_mem_data(bio.get(), &data);
        return std::string(data, static_cast<std::size_t>(n));
    }
};

// validFrom, validTo: seconds from now. issuer null: self-signed. Extensions as openssl's config
// language writes them ("subjectAltName" = "IP:127.0.0.1").
inline TTestCertificate MakeCertificate(const std::string& commonName, long validFrom, long validTo,
                                        const TTestCertificate* issuer, bool ca, const std::string& altName = {}) {
    // Shared by all calls in the process, so no two certificates get the same serial: the first
    // has 1, the next 2. Atomic in case threads make them at once.
    static std::atomic<long> serial{1};
    TTestCertificate c;
    c.Key.reset(EVP_EC_gen("P-256"));
    c.Cert.reset(X509_new());
    X509* x = c.Cert.get();
    if (!c.Key || !x) throw std::runtime_error("OpenSSL cannot make a key");
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
    // Offsets may be negative: -7200 and -3600 give a certificate that expired an hour ago, 3600
    // and 7200 one that is not valid yet.
    X509_gmtime_adj(X509_getm_notBefore(x), validFrom);
    X509_gmtime_adj(X509_getm_notAfter(x), validTo);
    X509_set_pubkey(x, c.Key.get());
    X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    // Without an issuer the certificate names itself. The subject has to be set before this point,
    // because the issuer name is copied from it.
    X509* signer = issuer ? issuer->Cert.get() : x;
    X509_set_issuer_name(x, X509_get_subject_name(signer));
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, signer, x, nullptr, nullptr, 0);
    auto add = [&](int nid, const std::string& value) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
        if (!ext) throw std::runtime_error("OpenSSL cannot make the extension " + value);
        // The certificate takes a copy, so the extension made here is freed right after.
        X509_add_ext(x, ext, -1);
        X509_EXTENSION_free(ext);
    };
    if (ca) {
        // An authority must be marked as CA and allowed to sign certificates, or a verifier
        // rejects the chain built on it. A server certificate gets the opposite mark and the
        // server purpose.
        add(NID_basic_constraints, "critical,CA:TRUE");
        add(NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        add(NID_basic_constraints, "CA:FALSE");
        add(NID_ext_key_usage, "serverAuth");
    }
    if (!altName.empty()) add(NID_subject_alt_name, altName);
    // Signing comes last because the signature covers every field and extension set above. A
    // change made afterwards would invalidate it.
    if (!X509_sign(x, issuer ? issuer->Key.get() : c.Key.get(), EVP_sha256()))
        throw std::runtime_error("OpenSSL cannot sign");
    return c;
}

class TTlsTestServer {
public:
    // The context holds its own references to the certificate and key, so the argument need not
    // outlive the constructor.
    explicit TTlsTestServer(const TTestCertificate& shown) : fContext(SSL_CTX_new(TLS_server_method())) {
        if (!fContext || SSL_CTX_use_certificate(fContext, shown.Cert.get()) != 1 ||
            SSL_CTX_use_PrivateKey(fContext, shown.Key.get()) != 1)
            throw std::runtime_error("TLS server: certificate not taken");
        fListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof addr;
        // The port in the address is zero, so bind picks a free one and getsockname writes it
        // back. The calls depend on each other in this order, and the first failure ends the
        // chain.
        if (fListen < 0 || ::bind(fListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(fListen, 16) != 0 || ::getsockname(fListen, reinterpret_cast<sockaddr*>(&addr), &size) != 0)
            throw std::runtime_error("TLS server: no socket");
        fPort = ntohs(addr.sin_port);
        // Started last, since Serve uses the context and the listening socket at once. Clients can
        // already connect before it runs: the kernel queues them after listen.
        fThread = std::thread([this] { Serve(); });
    }
    // The flag goes first, then the join, and only then are the socket and context released, as
    // the thread uses both until it returns.
    ~TTlsTestServer() {
        fStop = true;
        fThread.join();
        ::close(fListen);
        SSL_CTX_free(fContext);
    }
    TTlsTestServer(const TTlsTestServer&) = delete;
    TTlsTestServer& operator=(const TTlsTestServer&) = delete;

    std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(fPort); }
    int Port() const { return fPort; }
    // Connections the server took (the client may still end one after the handshake: a name check)
    // and requests it answered.
    int Connections() const { return fConnections; }
    int Answered() const { return fAnswered; }

private:
    void Serve() {
        while (!fStop) {
            pollfd p{fListen, POLLIN, 0};
            // Waits 50 ms at most, so an idle server notices the stop flag soon after it is set.
            if (::poll(&p, 1, 50) <= 0) continue;
            const int fd = ::accept4(fListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            // One thread serves everybody. A client that connects and stays silent is given up
            // after 5 seconds per read instead of blocking the server and its destructor forever.
            timeval timeout{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            // Counted before the handshake, so a client that refuses the certificate gives one
            // connection and no answer.
            ++fConnections;
            SSL* ssl = SSL_new(fContext);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) == 1) {
                if (Answer(ssl)) ++fAnswered;
                SSL_shutdown(ssl);
            }
            // SSL_set_fd does not hand over the descriptor, which is why it is closed separately.
            SSL_free(ssl);
            ::close(fd);
            // OpenSSL keeps errors in a queue per thread. Entries of a failed handshake would
            // otherwise be there when the next connection is judged.
            ERR_clear_error();
        }
    }

    // Returns true only once a whole request was read and the answer written. A client that leaves
    // earlier yields false and is not counted as answered.
    static bool Answer(SSL* ssl) {
        std::string request;
        char buffer[4096];
        std::size_t end = std::string::npos;
        // A read may bring part of the headers or some of the body too, so the text is collected
        // until the blank line appears.
        while ((end = request.find("\r\n\r\n")) == std::string::npos) {
            const int n = SSL_read(ssl, buffer, sizeof buffer);
            if (n <= 0) return false;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        // The whole body is read: closing on unread bytes would reset the connection.
        std::size_t length = 0;
        const std::size_t field = request.find("Content-Length: ");
        // 16 is the length of the field name with its colon and space, and stoul stops at the line
        // end. A match behind the header end belongs to the body and is ignored.
        if (field != std::string::npos && field < end) length = std::stoul(request.substr(field + 16));
        // With the blank line at 100 and a length of 20 the request is complete at 124 bytes, 4 of
        // them for the blank line itself.
        while (request.size() < end + 4 + length) {
            const int n = SSL_read(ssl, buffer, sizeof buffer);
            if (n <= 0) return false;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        // The spaces around the path match the request line, so only the exact target gets the
        // token. Any other request gets the branding answer.
        const std::string body = request.find(" /connect/token ") != std::string::npos
                                     ? R"({"access_token":"t","expires_in":3600,"token_type":"Bearer"})"
                                     : R"({"Name":"ЦИМ по TLS"})";
        const std::string answer =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
            "Content-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body;
        return SSL_write(ssl, answer.data(), static_cast<int>(answer.size())) > 0;
    }

    SSL_CTX* fContext;
    int fListen = -1;
    int fPort = 0;
    // The flag and the counters are shared between the test's thread and the server's, hence
    // atomic.
    std::atomic<bool> fStop{false};
    std::atomic<int> fConnections{0}, fAnswered{0};
    std::thread fThread;
};

}  // namespace cvp::test
