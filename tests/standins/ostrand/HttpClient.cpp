/*
 * Sends blocking libcurl requests to the server under test and turns each reply into an
 * HttpAnswer. Every call goes through Request, which opens and closes its own curl handle, so no
 * connection or cookie outlives a call. Login stores the bearer token that ApiHeaders puts on
 * later API calls, so it or SetToken has to come first. A transport failure comes back in Error,
 * while failed setup and bad gzip throw.
 */
#include "tests/standins/ostrand/HttpClient.h"

#include "standins/ostrand/Crypto.h"

#include <curl/curl.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace cvp::test {

namespace {

// libcurl may deliver a body in several pieces, hence the append; returning any count other than
// size * n would abort the transfer.
size_t Collect(char* data, size_t size, size_t n, void* target) {
    static_cast<std::string*>(target)->append(data, size * n);
    return size * n;
}

// Runs once per header line. "Retry-After: 1\r\n" is stored as "retry-after" with value "1"; the
// status line and the closing blank line have no colon and are skipped. A repeated header keeps
// its last value.
size_t CollectHeader(char* data, size_t size, size_t n, void* target) {
    std::string line(data, size * n);
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        // For an all-blank value find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // value becomes empty.
        value.erase(value.find_last_not_of(" \t\r\n") + 1);
        (*static_cast<std::map<std::string, std::string>*>(target))[name] = value;
    }
    return size * n;
}

std::string Gunzip(const std::string& in) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib accept a gzip wrapper only.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) throw std::runtime_error("inflateInit2 failed");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    std::string out;
    char buf[16384];
    int rc = Z_OK;
    // Each turn yields up to 16384 bytes: 40000 bytes come out as 16384, 16384 and 7232. Empty or
    // truncated input ends the loop with Z_BUF_ERROR, which is thrown below once the state is
    // freed.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("answer is not valid gzip");
    return out;
}

}  // namespace

// The lookup is exact, so name must be in lower case; a missing header and a blank one both give
// "".
std::string HttpAnswer::Header(const std::string& name) const {
    auto it = Headers.find(name);
    return it == Headers.end() ? std::string() : it->second;
}

std::string HttpClient::Escape(const std::string& text) {
    char* e = curl_easy_escape(nullptr, text.c_str(), static_cast<int>(text.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
}

HttpAnswer HttpClient::Request(const std::string& method, const std::string& path, const std::string& body,
                               std::vector<std::string> headers) const {
    HttpAnswer answer;
    CURL* curl = curl_easy_init();
    if (!curl) throw std::runtime_error("curl_easy_init failed");
    std::string url = FBase + "/" + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    // This stays before the body options: POSTFIELDS switches curl to POST, and CUSTOMREQUEST
    // still puts the given method on the wire.
    if (method == "GET") curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    if (!body.empty() || method == "POST" || method == "PUT") {
        // curl keeps only this pointer, so body must live until the transfer ends; the explicit
        // size lets it contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    curl_slist* list = nullptr;
    for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.Body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer.Headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (!FCa.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, FCa.c_str());
    CURLcode rc = curl_easy_perform(curl);
    if (rc != CURLE_OK) answer.Error = curl_easy_strerror(rc);
    // Status stays 0 when no response arrived. It must be read before the handle is cleaned up.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.Status);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    if (answer.Header("content-encoding") == "gzip") {
        answer.Gzipped = true;
        answer.Body = Gunzip(answer.Body);
    }
    return answer;
}

std::string HttpClient::Login(const std::string& user, const std::string& password, const std::string& clientId,
                              const std::string& secret) {
    std::string basic = cvp::standin::Base64Encode(clientId + ":" + secret);
    // Escaping keeps the form fields apart: a password "a&b" travels as "a%26b".
    HttpAnswer a = Request("POST", "connect/token",
                           "grant_type=password&username=" + Escape(user) + "&password=" + Escape(password),
                           {"Authorization: Basic " + basic, "Content-Type: application/x-www-form-urlencoded"});
    // A refused login leaves any earlier token in place.
    if (a.Status != 200) return {};
    FToken = a.Json().value("access_token", "");
    return FToken;
}

std::vector<std::string> HttpClient::ApiHeaders() const {
    // Asking for gzip through a plain header leaves curl's own decoding off, so Request sees the
    // compressed body and can set Gzipped.
    return {"Authorization: Bearer " + FToken, "Accept-Encoding: gzip", "Content-Type: application/json"};
}

HttpAnswer HttpClient::Get(const std::string& path) const { return Request("GET", "api/" + path, {}, ApiHeaders()); }

HttpAnswer HttpClient::Send(const std::string& method, const std::string& path, const nlohmann::json& body) const {
    return Request(method, "api/" + path, body.dump(), ApiHeaders());
}

HttpAnswer HttpClient::SendEmpty(const std::string& method, const std::string& path) const {
    auto h = ApiHeaders();
    h.push_back("Content-Length: 0");
    return Request(method, "api/" + path, {}, h);
}

HttpAnswer HttpClient::Search(const nlohmann::json& definition, int skip, int take) const {
    auto h = ApiHeaders();
    // The definition travels as a POST body, and this header asks for it to be treated as a GET.
    h.push_back("X-HTTP-Method-Override: GET");
    return Request("POST", "api/objects/search?Skip=" + std::to_string(skip) + "&Take=" + std::to_string(take),
                   definition.dump(), h);
}

std::vector<std::string> HttpClient::SearchIds(const nlohmann::json& definition) const {
    std::vector<std::string> ids;
    // total starts at 1 only to let the first page through. With 250 matches and full pages, skip
    // runs 0, 100, 200 and stops at 250; no page is requested from 100000 on.
    for (int skip = 0, total = 1; skip < total && skip < 100000;) {
        HttpAnswer a = Search(definition, skip, 100);
        if (a.Status != 200) throw std::runtime_error("search failed: " + std::to_string(a.Status) + " " + a.Body);
        nlohmann::json j = a.Json();
        total = j["Total"];
        for (const auto& r : j["Result"]) ids.push_back(r["Id"]);
        // Without this, an empty page below Total would leave skip unchanged and repeat the same
        // request forever.
        if (j["Result"].empty()) break;
        skip += static_cast<int>(j["Result"].size());
    }
    return ids;
}

}  // namespace cvp::test
