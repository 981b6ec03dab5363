#pragma once
// A small libcurl client for the server tests: one request, its status, headers and raw body
// (never decoded, so that the tests see what the server sent).
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace cvp::test {

struct HttpAnswer {
    long Status = 0;
    std::string Body;                            // decoded when the answer was gzip-encoded
    bool Gzipped = false;                        // the answer came with Content-Encoding: gzip
    std::map<std::string, std::string> Headers;  // names in lower case
    std::string Error;                           // the transport error, if any
    nlohmann::json Json() const { return nlohmann::json::parse(Body); }
    std::string Header(const std::string& name) const;
};

class HttpClient {
public:
    explicit HttpClient(std::string baseUrl, std::string caFile = {})
        : FBase(std::move(baseUrl)), FCa(std::move(caFile)) {}

    HttpAnswer Request(const std::string& method, const std::string& path, const std::string& body = {},
                       std::vector<std::string> headers = {}) const;

    // The client's way: POST connect/token with Basic credentials; returns the access token or "".
    std::string Login(const std::string& user, const std::string& password, const std::string& clientId,
                      const std::string& secret);
    void SetToken(std::string token) { FToken = std::move(token); }
    const std::string& Token() const { return FToken; }

    // API requests with the bearer token and the client's headers.
    HttpAnswer Get(const std::string& path) const;
    HttpAnswer Send(const std::string& method, const std::string& path, const nlohmann::json& body) const;
    HttpAnswer SendEmpty(const std::string& method, const std::string& path) const;
    HttpAnswer Search(const nlohmann::json& definition, int skip = 0, int take = 100) const;
    // Every match of a search, read page by page as the client does.
    std::vector<std::string> SearchIds(const nlohmann::json& definition) const;

    static std::string Escape(const std::string& text);

private:
    std::vector<std::string> ApiHeaders() const;
    std::string FBase, FCa, FToken;
};

}  // namespace cvp::test
