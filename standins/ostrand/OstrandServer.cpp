#include "standins/ostrand/OstrandServer.h"

#include "standins/ostrand/Crypto.h"
#include "standins/ostrand/HttpFront.h"
#include "standins/ostrand/RequestBody.h"

#include <httplib.h>
#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

namespace cvp::standin {

namespace {

// exactly this type: the library gzips only answers of listed types
const char* const kJson = "application/json";
// The library parses multipart bodies itself and drops a part whose disposition has no
// name= parameter (the client sends only filename=); such bodies are routed raw under this type.
const char* const kRawMultipart = "application/x-cvp-raw-multipart";
const char* const kMultipartHeader = "X-Cvp-Multipart-Type";
// the token request's form
constexpr size_t kMaxForm = 64u << 10;

int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Reply(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(body.dump(), kJson);
}

// A refusal's text may quote what the request sent, which need not be UTF-8.
void Message(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(Json{{"Message", text}}.dump(-1, ' ', false, Json::error_handler_t::replace), kJson);
}

// The memory for request bodies is spent for the moment.
void Busy(httplib::Response& res) {
    res.set_header("Retry-After", "1");
    Message(res, 503, BudgetSpent().what());
}

int64_t NonNegative(const httplib::Request& req, const char* name, int64_t fallback) {
    if (!req.has_param(name)) return fallback;
    const std::string text = req.get_param_value(name);
    try {
        size_t used = 0;
        long long v = std::stoll(text, &used);
        if (used == text.size() && v >= 0) return v;
    } catch (...) {}
    throw RequestError(400, std::string("Неверный параметр ") + name + ": " + text);
}

std::string RequiredParam(const httplib::Request& req, const char* name) {
    if (!req.has_param(name)) throw RequestError(400, std::string("Не задан параметр ") + name);
    return req.get_param_value(name);
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The credentials of an Authorization header of the scheme, whose name is compared without
// regard to case; false for another scheme.
bool Credentials(const httplib::Request& req, std::string_view scheme, std::string& credentials) {
    const std::string header = req.get_header_value("Authorization");
    if (header.size() <= scheme.size() || Lower(header.substr(0, scheme.size())) != scheme ||
        header[scheme.size()] != ' ')
        return false;
    credentials = Trim(header.substr(scheme.size() + 1));
    return !credentials.empty();
}

// Content-Length or Transfer-Encoding: the request carries a body.
bool CarriesBody(const httplib::Request& req) {
    if (req.has_header("Transfer-Encoding")) return true;
    return req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0";
}

// What a request reads its body for, and what that takes beyond the body: a JSON body its
// parse, the token form its fields; an upload's file is written out of the body in place, through
// the store's write path, and its answer built.
size_t FileInPlace(size_t bytes) { return 16384 + OstrandStore::UploadHolds(bytes); }
size_t FormFields(size_t bytes) { return 4 * bytes + 4096; }

// Reads the body through the library (which inflates a gzip or deflate encoding) and stops
// as soon as more than cap bytes arrive; the connection then closes, since the rest stays
// unread. Before a byte is read, the request reserves what the body and its use (need) may
// take: its length when it is known, else the cap; a request the budget cannot take now is
// refused at once. What the body takes is counted to the lease as it grows.
std::string ReadBody(const httplib::Request& req, const httplib::ContentReader& reader, size_t cap, BodyLease& lease,
                     size_t (*need)(size_t)) {
    auto tooLarge = [&] {
        CloseConnectionAfterAnswer();
        return RequestError(413, "Тело запроса больше " + std::to_string(cap) + " байт");
    };
    std::string body;
    bool known = false;
    unsigned long long length = 0;
    if (req.has_header("Content-Length")) {
        const std::string text = req.get_header_value("Content-Length");
        char* end = nullptr;
        errno = 0;
        length = std::strtoull(text.c_str(), &end, 10);
        if (text.empty() || *end || errno || text[0] == '-') {
            CloseConnectionAfterAnswer();
            throw RequestError(400, "Неверная длина тела запроса: " + text);
        }
        if (length > cap) throw tooLarge();
        known = !req.has_header("Content-Encoding") && !req.has_header("Transfer-Encoding");
    }
    try {
        // a body of unknown size grows by doubling up to the cap: the last step holds both blocks
        size_t expected = known ? length : cap;
        lease.Reserve((known ? length + 1 : cap + cap / 2 + 16384) + need(expected));
        if (known && length > 0) {
            lease.Take(length + 1);
            body.reserve(length);
        }
    } catch (...) {
        CloseConnectionAfterAnswer();
        throw;
    }
    bool over = false;
    std::exception_ptr refused;
    bool complete = reader([&](const char* data, size_t n) {
        if (n > cap - body.size()) {
            over = true;
            return false;
        }
        if (n > body.capacity() - body.size()) {
            // grows by doubling, the new block counted before it is made, the old one after it is gone
            size_t old = body.capacity(), grown = std::max({body.size() + n, 2 * old, size_t(16384)});
            try {
                lease.Take(grown + 1);
            } catch (...) {
                refused = std::current_exception();
                return false;
            }
            body.reserve(grown);
            if (old > 15) lease.Give(old + 1);
            if (body.capacity() > grown) lease.Take(body.capacity() - grown);
        }
        body.append(data, n);
        return true;
    });
    if (over || refused) {
        body = std::string();
        CloseConnectionAfterAnswer();
        if (refused) std::rethrow_exception(refused);
        throw tooLarge();
    }
    if (!complete) {
        CloseConnectionAfterAnswer();
        throw RequestError(400, "Тело запроса не получено полностью или его сжатие повреждено");
    }
    lease.Shrink(need(body.size()));
    return body;
}

const char* StatusText(int status) {
    switch (status) {
        case 400: return "Неверный запрос";
        case 404: return "Неизвестный адрес";
        case 405: return "Метод не поддерживается";
        case 413: return "Тело запроса слишком велико";
        case 414: return "Адрес запроса слишком длинный";
        case 415: return "Неподдерживаемое кодирование тела запроса";
        case 503: return "Сервер занят";
        case 431: return "Заголовки запроса слишком длинные";
        case 500: return "Внутренняя ошибка сервера";
        default: return "Ошибка HTTP";
    }
}

}  // namespace

OstrandServer::OstrandServer(OstrandStore& store, Accounts accounts, ServerOptions options)
    : FStore(store),
      FAccounts(std::move(accounts)),
      FOptions(std::move(options)),
      FBudget(FOptions.BodyBudget),
      FLatencyMs(FOptions.LatencyMs),
      FFaultHits(FOptions.Faults.size(), 0) {
    // The allocator, for many worker threads and large, short-lived bodies: an arena grows by
    // 4 MiB at a time (growing it page by page took an mprotect each, which all threads wait
    // for: 16 clients at once after many short connections got 150 pages a second instead of
    // 600), and blocks of 1 MiB and more are always mapped and unmapped on their own, instead
    // of the threshold rising with large bodies until they stay in the arenas once freed. At
    // most 16 arenas: each keeps its pad and what its threads freed, and one per thread of
    // 256 workers (up to 64 arenas on 8 cores) held more than the reading connections' caches.
    static std::once_flag allocator;
    std::call_once(allocator, [] {
        mallopt(M_TOP_PAD, 4 << 20);
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
        mallopt(M_ARENA_MAX, 16);
    });
    const std::string& base = FOptions.BasePath;
    if (!base.empty() &&
        (base[0] != '/' || base.back() == '/' ||
         base.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-./") !=
             std::string::npos))
        throw std::runtime_error("the base path must start with / and not end with /: " + base);
    if (!FOptions.CertFile.empty() || !FOptions.KeyFile.empty()) {
        auto ssl =
            std::make_unique<HttpsFront>(FOptions.Connections, FOptions.CertFile.c_str(), FOptions.KeyFile.c_str());
        if (!ssl->is_valid())
            throw std::runtime_error("cannot load the TLS certificate " + FOptions.CertFile + " and key " +
                                     FOptions.KeyFile);
        FFront = &ssl->Connections();
        FServe = [s = ssl.get()] { return s->Serve(); };
        FServer = std::move(ssl);
    } else {
        auto plain = std::make_unique<HttpFront>(FOptions.Connections);
        FFront = &plain->Connections();
        FServe = [s = plain.get()] { return s->Serve(); };
        FServer = std::move(plain);
    }
    FServer->set_payload_max_length(std::max({FOptions.MaxJsonBody, FOptions.MaxUpload, kMaxForm}));
    FFront->SetAdmission([this](const httplib::Request& head) { return Known(head); });
    Routes();
}

OstrandServer::~OstrandServer() = default;

int OstrandServer::Bind() {
    if (FOptions.Port == 0) {
        FPort = FServer->bind_to_any_port("127.0.0.1");
    } else {
        FPort = FServer->bind_to_port("127.0.0.1", FOptions.Port) ? FOptions.Port : -1;
    }
    if (FPort <= 0) throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(FOptions.Port));
    return FPort;
}

bool OstrandServer::Listen() { return FServe(); }

void OstrandServer::Stop() { FFront->Stop(); }

FrontStats OstrandServer::Connections() const { return FFront->Stats(); }

std::string OstrandServer::BaseUrl() const {
    bool tls = !FOptions.CertFile.empty();
    return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(FPort) + FOptions.BasePath;
}

bool OstrandServer::TakeFault(const std::string& kind, const std::string& path) {
    std::lock_guard lock(FLock);
    for (size_t i = 0; i < FOptions.Faults.size(); ++i) {
        const Fault& f = FOptions.Faults[i];
        if (f.Kind != kind || path.find(f.PathPart) == std::string::npos) continue;
        if (f.Times > 0 && FFaultHits[i] >= f.Times) continue;
        ++FFaultHits[i];
        return true;
    }
    return false;
}

bool OstrandServer::Authorise(const httplib::Request& req, UserRef& user) {
    std::string token;
    if (!Credentials(req, "bearer", token)) return false;
    auto found = FStore.FindToken(Sha256Hex(token), NowSeconds());
    if (!found) return false;
    user = *found;
    return true;
}

bool OstrandServer::Known(const httplib::Request& req) {
    UserRef user;
    return Authorise(req, user) || KnownClient(req);
}

Page OstrandServer::PageOf(const httplib::Request& req) {
    Page p;
    p.Skip = NonNegative(req, "Skip", 0);
    p.Take = std::min<int64_t>(NonNegative(req, "Take", 100), 1000);
    if (p.Take > 1 && TakeFault("short-pages", req.path)) p.Take = (p.Take + 1) / 2;
    return p;
}

// Answers what a handler throws: refusals with their status, anything else with 500.
void OstrandServer::Guard(const httplib::Request& req, httplib::Response& res, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const RequestError& e) {
        if (e.Status() == 503) res.set_header("Retry-After", "1");
        Message(res, e.Status(), e.what());
    } catch (const Json::exception& e) {
        Message(res, 400, std::string("Неверный JSON запроса: ") + e.what());
    } catch (const std::exception& e) {
        std::cerr << "ostrand-standin: " << req.method << " " << req.path << " failed: " << e.what() << "\n";
        Message(res, 500, std::string("Внутренняя ошибка сервера: ") + e.what());
    }
}

bool OstrandServer::Refuse401(const httplib::Request& req, httplib::Response& res, UserRef& user) {
    if (Authorise(req, user)) return false;
    res.set_header("WWW-Authenticate", "Bearer");
    Message(res, 401, "Требуется действительный токен доступа");
    return true;
}

std::function<void(const httplib::Request&, httplib::Response&)> OstrandServer::Api(Handler handler) {
    return [this, handler](const httplib::Request& req, httplib::Response& res) {
        UserRef user;
        if (Refuse401(req, res, user)) return;
        Guard(req, res, [&] { handler(req, res, user, Body{}); });
    };
}

// The token is checked before a byte of the body is read or inflated.
httplib::Server::HandlerWithContentReader OstrandServer::ApiBody(Handler handler, size_t cap, size_t (*need)(size_t)) {
    return [this, handler, cap, need](const httplib::Request& req, httplib::Response& res,
                                      const httplib::ContentReader& reader) {
        UserRef user;
        if (Refuse401(req, res, user)) {
            if (CarriesBody(req)) CloseConnectionAfterAnswer();
            return;
        }
        // the lease ends with the request, after its answer is made
        BodyLease lease(&FBudget);
        Guard(req, res, [&] { handler(req, res, user, Body{ReadBody(req, reader, cap, lease, need), &lease}); });
    };
}

Json OstrandServer::JsonBody(const Body& body) const {
    return ParseJsonBody(body.Text, FOptions.MaxJsonDepth, body.Lease);
}

bool OstrandServer::KnownClient(const httplib::Request& req) const {
    std::string encoded, decoded;
    if (!Credentials(req, "basic", encoded) || !Base64Decode(encoded, decoded)) return false;
    size_t colon = decoded.find(':');
    return colon != std::string::npos && FAccounts.CheckClient(decoded.substr(0, colon), decoded.substr(colon + 1));
}

void OstrandServer::Token(const httplib::Request& req, httplib::Response& res, const std::string& body) {
    auto error = [&](const char* code) { Reply(res, 400, {{"error", code}}); };
    std::map<std::string, std::string> form;
    if (Lower(req.get_header_value("Content-Type")).rfind("application/x-www-form-urlencoded", 0) == 0 &&
        !ParseForm(body, form))
        return error("invalid_request");
    auto param = [&](const char* name) {
        auto it = form.find(name);
        return it != form.end() ? it->second : req.get_param_value(name);
    };
    if (param("grant_type") != "password") return error("unsupported_grant_type");
    auto user = FAccounts.CheckUser(param("username"), param("password"));
    if (!user) return error("invalid_grant");
    std::string token = RandomToken(32);
    FStore.SaveToken(Sha256Hex(token), *user, NowSeconds() + FOptions.TokenLifetime);
    Reply(res, 200,
          {{"access_token", token},
           {"expires_in", FOptions.TokenLifetime},
           {"token_type", "Bearer"},
           {"refresh_token", RandomToken(32)},
           {"scope", "api offline_access"}});
}

void OstrandServer::UploadContent(const httplib::Request& req, httplib::Response& res, const Body& body) {
    std::string type = req.get_header_value(kMultipartHeader);
    std::string boundary = HeaderParam(type, "boundary");
    if (boundary.empty()) throw RequestError(400, "Ожидается multipart/form-data с границей");
    auto part = ParseMultipart(body.Text, boundary);
    if (!part) throw RequestError(400, "В запросе нет части с именем файла");
    Reply(res, 200, FStore.Upload(part->Name, part->Data));
}

void OstrandServer::Routes() {
    httplib::Server& s = *FServer;
    const std::string guid = "([0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})";
    const std::string obj = "/api/objects/" + guid;
    const size_t json = FOptions.MaxJsonBody;

    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (const int latency = FLatencyMs.load(); latency > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(latency));
        if (!FOptions.BasePath.empty()) {
            // resources live below the base path only; the routes see the rest of the path
            const std::string& base = FOptions.BasePath;
            if (req.path.size() <= base.size() || req.path.compare(0, base.size(), base) != 0 ||
                req.path[base.size()] != '/') {
                if (CarriesBody(req)) CloseConnectionAfterAnswer();
                Message(res, 404, "Неизвестный адрес");
                return httplib::Server::HandlerResponse::Handled;
            }
            const_cast<httplib::Request&>(req).path = req.path.substr(base.size());
        }
        // only POST and PUT take bodies, and read them themselves within their limits
        if (req.method != "POST" && req.method != "PUT" && CarriesBody(req)) {
            CloseConnectionAfterAnswer();
            Message(res, 400, "Запрос " + req.method + " не принимает тела");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.path == "/api/content" && req.method == "POST" &&
            Lower(req.get_header_value("Content-Type")).rfind("multipart/form-data", 0) == 0) {
            // the request object is ours to adjust before its body is read
            auto& headers = const_cast<httplib::Request&>(req).headers;
            std::string type = req.get_header_value("Content-Type");
            headers.erase("Content-Type");
            headers.emplace("Content-Type", kRawMultipart);
            headers.emplace(kMultipartHeader, type);
        }
        auto fault = [&] {
            if (CarriesBody(req)) CloseConnectionAfterAnswer();
            return httplib::Server::HandlerResponse::Handled;
        };
        if (TakeFault("500", req.path)) {
            Message(res, 500, "Сбой сервера (намеренный)");
            return fault();
        }
        if (TakeFault("503", req.path)) {
            Busy(res);
            return fault();
        }
        if (TakeFault("405", req.path)) {
            Message(res, 405, "Метод не поддерживается (намеренно)");
            return fault();
        }
        if (TakeFault("non-json", req.path)) {
            res.status = 200;
            res.set_content("<html><body>Service Unavailable</body></html>", "text/html");
            return fault();
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // errors of the HTTP layer itself (a malformed or over-long request, a body over the
    // library's limit) come without a body; they get the API's form, and the connection,
    // whose state is then unknown, closes
    s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        Message(res, res.status, StatusText(res.status));
        if (res.status == 400 || res.status == 413 || res.status == 414 || res.status == 431)
            CloseConnectionAfterAnswer();
        return httplib::Server::HandlerResponse::Handled;
    }));
    if (FOptions.Verbose)
        s.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            std::cerr << req.method << " " << req.path << " -> " << res.status << "\n";
        });

    s.Post("/connect/token",
           [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
               // the client's credentials are checked before a byte of the form is read
               if (!KnownClient(req)) {
                   if (CarriesBody(req)) CloseConnectionAfterAnswer();
                   Reply(res, 400, {{"error", "invalid_client"}});
                   return;
               }
               BodyLease lease(&FBudget);
               Guard(req, res, [&] { Token(req, res, ReadBody(req, reader, kMaxForm, lease, FormFields)); });
           });

    s.Get("/api/settings/branding", Api([this](auto&, auto& res, auto&, auto&) {
              Reply(res, 200, {{"Name", FStore.Meta("branding").value_or("Ostrand")}});
          }));
    s.Get("/api/structure/entities",
          Api([this](auto&, auto& res, auto&, auto&) { Reply(res, 200, FStore.StructureJson()); }));

    s.Post("/api/objects/search", ApiBody(
                                      [this](auto& req, auto& res, auto&, auto& body) {
                                          Page page = PageOf(req);
                                          Json def = JsonBody(body);
                                          Reply(res, 200, FStore.SearchPage(def, page));
                                      },
                                      json));
    s.Post("/api/objects", ApiBody(
                               [this](auto& req, auto& res, auto& user, auto& body) {
                                   Reply(res, 200,
                                         FStore.CreateObject(RequiredParam(req, "parent"), JsonBody(body), user));
                               },
                               json));
    s.Get(obj, Api([this](auto& req, auto& res, auto&, auto&) { Reply(res, 200, FStore.ObjectJson(req.matches[1])); }));
    s.Delete(obj, Api([this](auto& req, auto& res, auto&, auto&) {
                 FStore.Delete(req.matches[1]);
                 Reply(res, 200, {{"Result", "Ok"}});
             }));
    s.Put(obj + "/attributes",
          ApiBody([this](auto& req, auto& res, auto&,
                         auto& body) { Reply(res, 200, FStore.PutAttributes(req.matches[1], JsonBody(body))); },
                  json));
    s.Put(obj + "/name", ApiBody(
                             [this](auto& req, auto& res, auto&, auto&) {
                                 FStore.Rename(req.matches[1], RequiredParam(req, "new"));
                                 Reply(res, 200, {{"Result", "Ok"}});
                             },
                             json));
    s.Put(obj + "/parent", ApiBody(
                               [this](auto& req, auto& res, auto&, auto&) {
                                   FStore.MoveTo(req.matches[1], RequiredParam(req, "parentId"));
                                   Reply(res, 200, {{"Result", "Ok"}});
                               },
                               json));
    s.Get(obj + "/children",
          Api([this](auto& req, auto& res, auto&, auto&) { Reply(res, 200, FStore.ChildrenJson(req.matches[1])); }));
    s.Get(obj + "/children/" + guid, Api([this](auto& req, auto& res, auto&, auto&) {
              Reply(res, 200, FStore.BranchJson(req.matches[1], req.matches[2]));
          }));
    s.Get(obj + "/path",
          Api([this](auto& req, auto& res, auto&, auto&) { Reply(res, 200, FStore.PathJson(req.matches[1])); }));
    s.Get(obj + "/collections", Api([this](auto& req, auto& res, auto&, auto&) {
              Page page = PageOf(req);
              Reply(res, 200, FStore.CollectionPage(req.matches[1], RequiredParam(req, "attributeId"), page));
          }));
    s.Post(obj + "/collections", ApiBody(
                                     [this](auto& req, auto& res, auto& user, auto& body) {
                                         Reply(
                                             res, 200,
                                             FStore.AddCollectionItem(req.matches[1], RequiredParam(req, "attributeId"),
                                                                      JsonBody(body), user));
                                     },
                                     json));
    s.Delete(obj + "/collections/" + guid, Api([this](auto& req, auto& res, auto&, auto&) {
                 FStore.RemoveCollectionLink(req.matches[1], req.matches[2]);
                 Reply(res, 200, {{"Result", "Ok"}});
             }));
    s.Post(obj + "/refCollections",
           ApiBody(
               [this](auto& req, auto& res, auto&, auto&) {
                   std::vector<std::string> targets;
                   for (size_t i = 0; i < req.get_param_value_count("targets"); ++i)
                       targets.push_back(req.get_param_value("targets", i));
                   if (targets.empty()) throw RequestError(400, "Не заданы объекты targets");
                   Reply(res, 200, FStore.AddReferences(req.matches[1], RequiredParam(req, "attributeId"), targets));
               },
               json));
    s.Get(R"(/api/models/(\d{1,15})/content)", Api([this](auto& req, auto& res, auto&, auto&) {
              Reply(res, 200, FStore.ModelContent(std::stoll(std::string(req.matches[1]))));
          }));
    s.Post("/api/content", ApiBody([this](auto& req, auto& res, auto&, auto& body) { UploadContent(req, res, body); },
                                   FOptions.MaxUpload, FileInPlace));
    s.Get(R"(/api/content/([A-Za-z0-9_-]{1,128}))", Api([this](auto& req, auto& res, auto&, auto&) {
              auto data = FStore.Content(req.matches[1]);
              if (!data) throw RequestError(404, "Файл не найден");
              res.status = 200;
              res.set_content(*data, "application/octet-stream");
          }));

    // a known resource asked with another method answers 405; anything else 404
    auto fallback = [](const httplib::Request& req, httplib::Response& res) {
        bool known = req.path.rfind("/api/", 0) == 0 || req.path == "/connect/token";
        Message(res, known ? 405 : 404, known ? "Метод не поддерживается" : "Неизвестный адрес");
    };
    // POST and PUT go to handlers that read the body themselves, so that no body is read
    // (or inflated) outside their limits; these leave it unread
    auto bodyFallback = [fallback](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader&) {
        if (CarriesBody(req)) CloseConnectionAfterAnswer();
        fallback(req, res);
    };
    s.Get(".*", fallback);
    s.Post(".*", bodyFallback);
    s.Put(".*", bodyFallback);
    s.Delete(".*", fallback);
    s.Patch(".*", fallback);
}

}  // namespace cvp::standin
