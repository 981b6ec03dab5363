/*
 * Checks the HTTP behaviour of the client's Api calls against a scripted test server in the same
 * process. A test usually logs in, installs a handler that answers chosen paths, makes a call and
 * then looks at the request the server recorded and at the exceptions and events the recorder
 * caught. JSON calls report failure by an empty optional plus a published exception, and raw
 * content calls raise to the caller. A failed request also drops the session, so tests that go on
 * after one log in again. The tests without the fixture check helpers that need no server.
 */
#include "QsClientFixture.h"

#include "infosystem/QsHttp.h"
#include "infosystem/uQsApi.h"
#include "infosystem/uQsSearchDef.h"

#include <zlib.h>

#include <cerrno>
#include <functional>

namespace cvp::test {
namespace {

const std::string kGuid = "8f3b834c-b924-eb11-80d7-bc647091e19f";
const std::string kGuid2 = "d1b39072-b924-eb11-80d7-bc647091e19f";

// Packs text as a server with gzip encoding would. Adding 16 to the window bits makes zlib write a
// gzip header and trailer instead of its own format.
std::string Gzip(const std::string& text) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound covers the worst case, also for input that does not shrink, so a single deflate
    // call with Z_FINISH can end the stream.
    std::string out(deflateBound(&stream, text.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts the buffer to what was written. Zero bytes left behind the trailer would become part of
    // the body.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Answers one path with a fixed status, body and content type.
TQsTestServer::THandler Answer(std::string path, int status, std::string body,
                               std::string contentType = "application/json") {
    // Captures copies, because the handler runs long after this function has returned. False for
    // another path leaves that request to the server's usual answers, which is how a login still
    // works while such a handler is set.
    return [=](const httplib::Request& req, httplib::Response& res) {
        if (req.path != path) return false;
        res.status = status;
        if (!body.empty()) res.set_content(body, contentType);
        return true;
    };
}

using TransportTest = QsClientTest;

TEST_F(TransportTest, ApiRequestsCarryBearerGzipAndJsonHeaders) {
    Connect();
    // Drops the login's requests from the record. The handler below is also set after the login,
    // since it answers every path.
    fServer->ClearRequests();
    fServer->SetHandler([](const httplib::Request& req, httplib::Response& res) {
        // A type the server does not compress itself, so the body is gzip once.
        res.set_content(Gzip(R"({"Id":")" + req.path.substr(13) + R"(","Name":"Здание"})"), "application/octet-stream");
        res.set_header("Content-Encoding", "gzip");
        return true;
    });
    std::optional<TQsJson> answer = ApiGetObject(QsApiTail::Id(kGuid));
    // The body arrives packed, so a parsed answer shows that the client unpacked it first.
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["Id"], kGuid);
    EXPECT_EQ((*answer)["Name"], "Здание");

    TRecordedRequest req = fServer->Last();
    EXPECT_EQ(req.Method, "GET");
    EXPECT_EQ(req.Target, "/api/objects/" + kGuid);
    EXPECT_EQ(req.Header("Authorization"), std::string("Bearer ") + TQsTestServer::kToken);
    EXPECT_EQ(req.Header("Accept-Encoding"), "gzip");
    EXPECT_FALSE(req.HasHeader("Content-Type")) << "a GET has no body, so no body type";
    EXPECT_EQ(req.Header("User-Agent"), QsUserAgent());
    EXPECT_EQ(QsUserAgent(), std::string(program_invocation_short_name) + "/" + CVP_VERSION);
    EXPECT_TRUE(fRecorder->Exceptions().empty());
}

// The body type goes with a body only; every request names the program.
TEST_F(TransportTest, ABodyTypeOnlyWithABody) {
    Connect();
    struct Case {
        const char* Name;
        // The Api calls return different optional types, so each is wrapped to give one common
        // result: did it succeed.
        std::function<bool()> Send;
        const char* Method;
        const char* Type;  // nullptr: no Content-Type
    };
    const Case cases[] = {
        {"get", [] { return bool(ApiGetChildren(QsApiTail::Children(kGuid))); }, "GET", nullptr},
        {"delete", [] { return bool(ApiDeleteObject(QsApiTail::Id(kGuid))); }, "DELETE", nullptr},
        {"put without body", [] { return bool(ApiChangeName(QsApiTail::Name(kGuid, "x"))); }, "PUT", nullptr},
        {"post without body",
         [] { return bool(ApiAddRefCollection(QsApiTail::RefCollection(kGuid, kGuid2, {kGuid}))); }, "POST", nullptr},
        {"put with body", [] { return bool(ApiPutObjectAttributes(QsApiTail::Attributes(kGuid), "[]")); }, "PUT",
         "application/json"},
        {"search", [] { return bool(ApiSearchObjects(QsApiTail::Search(0, 100), "{}")); }, "POST", "application/json"},
        {"content", [] { return ApiGetContent(QsApiTail::Content("tok")).has_value(); }, "GET", nullptr},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so Last cannot return the request of the case before if this one
        // sends nothing.
        fServer->ClearRequests();
        EXPECT_TRUE(c.Send()) << c.Name;
        const TRecordedRequest req = fServer->Last();
        EXPECT_EQ(req.Method, c.Method) << c.Name;
        // Presence is checked on its own first, so a header sent without need fails even where no
        // type is expected.
        EXPECT_EQ(req.HasHeader("Content-Type"), c.Type != nullptr) << c.Name << ": " << req.Header("Content-Type");
        if (c.Type) {
            EXPECT_EQ(req.Header("Content-Type"), c.Type) << c.Name;
        }
        EXPECT_EQ(req.Header("User-Agent"), QsUserAgent()) << c.Name;
    }
}

TEST_F(TransportTest, SearchSendsPagingOverrideAndDefinition) {
    Connect();
    fServer->SetHandler(Answer("/api/objects/search", 200, R"({"Total":250,"Result":[]})"));
    TQsJson definition = *TSearchDef::ByClassGuid(kGuid);
    // Skipping 100 and taking 100 asks for the second page. The total of 250 with an empty result
    // shows that the client passes the server's numbers on unchanged.
    std::optional<TQsJson> page = ApiSearchObjects(QsApiTail::Search(100, 100), definition.dump());
    ASSERT_TRUE(page);
    EXPECT_EQ((*page)["Total"], 250);
    TRecordedRequest req = fServer->Last();
    EXPECT_EQ(req.Method, "POST");
    EXPECT_EQ(req.Target, "/api/objects/search?Skip=100&Take=100");
    // The search is a read that needs a body, so it travels as POST and names GET as the method it
    // stands for.
    EXPECT_EQ(req.Header("X-HTTP-Method-Override"), "GET");
    // Compared as parsed JSON, so key order and spacing do not matter here.
    EXPECT_EQ(TQsJson::parse(req.Body), definition);

    // Without a handler the server gives its own answer again, which is enough to check the
    // target.
    fServer->SetHandler(nullptr);
    ASSERT_TRUE(ApiGetCollection(QsApiTail::CollectionPage(kGuid, kGuid2, 0, 100)));
    EXPECT_EQ(fServer->Last().Target,
              "/api/objects/" + kGuid + "/collections?attributeId=" + kGuid2 + "&Skip=0&Take=100");
}

TEST_F(TransportTest, QueryValuesAreEncodedOneByOne) {
    Connect();
    // The name holds characters that mean something in a URL. Sent raw, the ampersand would start
    // a second parameter, the hash would cut off the rest, and the plus could be read as a space.
    const std::string name = "A&parentId=" + kGuid2 + " #1 +50% /Зд";
    ASSERT_TRUE(ApiChangeName(QsApiTail::Name(kGuid, name)));
    TRecordedRequest req = fServer->Last();
    EXPECT_EQ(req.Method, "PUT");
    EXPECT_EQ(req.Path, "/api/objects/" + kGuid + "/name");
    // A single parameter with the whole name as its value shows that nothing in it was taken for a
    // separator.
    ASSERT_EQ(req.Params.size(), 1u);
    EXPECT_EQ(req.Params.begin()->first, "new");
    EXPECT_EQ(req.Params.begin()->second, name);
    // A PUT without a body still states its length.
    EXPECT_EQ(req.Header("Content-Length"), "0");

    // A list becomes one parameter per element under the same name, in the order given.
    ASSERT_TRUE(ApiAddRefCollection(QsApiTail::RefCollection(kGuid, kGuid2, {kGuid, kGuid2})));
    req = fServer->Last();
    EXPECT_EQ(req.Target, "/api/objects/" + kGuid + "/refCollections?attributeId=" + kGuid2 + "&targets=" + kGuid +
                              "&targets=" + kGuid2);
    EXPECT_EQ(req.Method, "POST");

    // Identifiers are not free text.
    EXPECT_THROW(QsApiTail::Id("../settings"), EQsRequestArgument);
    // A valid identifier followed by more query text is refused as well, so the check covers the
    // whole value and not just its beginning. The exception comes while the tail is built, before
    // any request.
    EXPECT_THROW(QsApiTail::CreateUnder(kGuid + "&x=1"), EQsRequestArgument);
    EXPECT_THROW(QsApiTail::CollectionLink(kGuid, "a/b"), EQsRequestArgument);
    EXPECT_EQ(QsApiTail::CollectionLink(kGuid, "123"), "/" + kGuid + "/collections/123");
}

TEST_F(TransportTest, EmptySuccessIsOkAndErrorStatusesAreFailures) {
    Connect();
    fServer->SetHandler(Answer("/api/objects/" + kGuid, 204, ""));
    // A success without a body must still differ from a failure, which is an empty optional. The
    // client therefore fills in a small JSON answer of its own.
    std::optional<TQsJson> ok = ApiDeleteObject(QsApiTail::Id(kGuid));
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, TQsJson::parse(R"({"Result":"Ok"})"));
    EXPECT_EQ(fServer->Last().Method, "DELETE");

    struct Case {
        int Status;
        const char* Body;
    };
    for (const Case& c : {Case{404, R"({"Message":"not found"})"}, Case{401, ""}, Case{400, "bad"}}) {
        // The failure of the previous case ended the session, so each round logs in again. The
        // handler still set from that round does not match the login's paths.
        Connect();
        // Comes after the login to remove its connect events. The event list below can then be
        // compared as a whole.
        fRecorder->Clear();
        fServer->SetHandler(Answer("/api/objects/" + kGuid + "/name", c.Status, c.Body));
        EXPECT_FALSE(ApiChangeName(QsApiTail::Name(kGuid, "x"))) << c.Status;
        ASSERT_EQ(fRecorder->Exceptions().size(), 1u);
        TParsed p = Parse(fRecorder->Exceptions()[0]);
        // These statuses have no code of their own: the message text names the status and quotes
        // the body.
        EXPECT_EQ(p.Code, 0);
        EXPECT_NE(p.Text.find("HTTP " + std::to_string(c.Status)), std::string::npos) << p.Text;
        EXPECT_NE(p.Text.find(c.Body), std::string::npos);
        // A failed request drops the connection without notifications.
        EXPECT_FALSE(Auth().Connected());
        EXPECT_EQ(fRecorder->Events(), std::vector<std::string>{"exception"});
    }
}

TEST_F(TransportTest, Status405IsWrongUrl) {
    Connect();
    fServer->SetHandler(Answer("/api/structure/entities", 405, ""));
    EXPECT_FALSE(ApiGetStructureEntities(QsApiTail::Entities()));
    ASSERT_EQ(fRecorder->Exceptions().size(), 1u);
    TParsed p = Parse(fRecorder->Exceptions()[0]);
    // Unlike the statuses 400, 401 and 404, which carry code 0, 405 gets code 73 and the caption
    // of a login error.
    EXPECT_EQ(p.Code, 73);
    EXPECT_EQ(p.Caption, "Ошибка авторизации");
    EXPECT_FALSE(IsConnected());
}

TEST_F(TransportTest, NonJsonAnswerIsPublishedWithPathAndText) {
    Connect();
    fServer->SetHandler(Answer("/api/objects/" + kGuid + "/children", 200, "<html>proxy</html>", "text/html"));
    EXPECT_FALSE(ApiGetChildren(QsApiTail::Children(kGuid)));
    ASSERT_EQ(fRecorder->Exceptions().size(), 1u);
    const std::string message = fRecorder->Exceptions()[0];
    // The exact text is fixed, line breaks included: the path is shown without the server's
    // address, and the answer is quoted as it came.
    EXPECT_EQ(message, "Ошибка конвертации строки ответа в JSON-формат.\r\nURL-запроса: api/objects/" + kGuid +
                           "/children\r\nСтрока ответа: <html>proxy</html>");
}

TEST_F(TransportTest, Status500IsRepeatedWhileTheHandlerAsks) {
    Connect();
    int attempts = 0;
    fServer->SetHandler([&](const httplib::Request& req, httplib::Response& res) {
        // Only the path under test counts as an attempt, and other requests get the server's usual
        // answers.
        if (req.path != "/api/objects/" + kGuid + "/path") return false;
        // Attempts 1 and 2 get 500 and attempt 3 the real answer, so the handler is asked twice.
        if (++attempts < 3) {
            res.status = 500;
            res.set_content("boom", "text/plain");
        } else {
            res.set_content(R"({"AncestorsOrSelf":[]})", "application/json");
        }
        return true;
    });
    std::vector<int32_t> counts;
    std::vector<int32_t> statuses;
    Handler74() = [&](TQsErrorInfo* info) {
        auto* errors = dynamic_cast<TErrorData*>(info);
        if (!errors) return false;
        // The error list grows over the attempts of one call: it holds 1 entry at the first
        // question and 2 at the second, the newest last.
        counts.push_back(errors->Count());
        statuses.push_back(errors->GetError(errors->Count() - 1).HttpResultCode);
        EXPECT_EQ(errors->GetError(0).Url, fServer->BaseUrl() + "/api/objects/" + kGuid + "/path");
        // Times are days since 1899-12-30, and 40000 falls in 2009. A time taken from the clock
        // passes, a field left at zero does not.
        EXPECT_GT(errors->GetError(0).ErrorTime, 40000.0);
        // Valid indexes run from 0 to Count - 1. The first one past the end raises instead of
        // returning an empty entry.
        EXPECT_THROW(errors->GetError(errors->Count()), EArgumentOutOfRange);
        return true;
    };
    std::optional<TQsJson> answer = ApiGetParents(QsApiTail::Path(kGuid));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->contains("AncestorsOrSelf"));
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(statuses, (std::vector<int32_t>{500, 500}));
    EXPECT_EQ(attempts, 3);
}

TEST_F(TransportTest, TransportFailureIsCode74AndDeclinedMeansNoAnswer) {
    Connect();
    // Read before the server is destroyed, because the expected URL below still needs it.
    int port = fServer->Port();
    fServer.reset();  // nobody listens any more
    std::vector<THttpResponseErrorInfo> seen;
    Handler74() = [&](TQsErrorInfo* info) {
        auto* errors = dynamic_cast<TErrorData*>(info);
        seen.push_back(errors->GetError(errors->Count() - 1));
        // Declines the repeat, so the call ends after one attempt and exactly one error is
        // recorded.
        return false;
    };
    EXPECT_FALSE(ApiGetObject(QsApiTail::Id(kGuid)));
    ASSERT_EQ(seen.size(), 1u);
    // No HTTP answer arrived, so the status is zero and the socket error tells what happened. With
    // a 500 it is the status that is set.
    EXPECT_EQ(seen[0].HttpResultCode, 0);
    EXPECT_NE(seen[0].SocketError, 0);
    EXPECT_FALSE(seen[0].SocketErrorDescription.empty());
    EXPECT_EQ(seen[0].Url, "http://127.0.0.1:" + std::to_string(port) + "/api/objects/" + kGuid);
    // No answer: published as a failure.
    EXPECT_EQ(fRecorder->Exceptions().size(), 1u);
}

// The fixture's server runs but Connect is not called. The client has to notice this itself: the
// server must see no request, and the message names the method and path that were not sent.
TEST_F(TransportTest, RequestWhileDisconnectedSendsNothing) {
    fServer->ClearRequests();
    EXPECT_FALSE(ApiGetObject(QsApiTail::Id(kGuid)));
    EXPECT_TRUE(fServer->Requests().empty());
    ASSERT_EQ(fRecorder->Exceptions().size(), 1u);
    EXPECT_EQ(fRecorder->Exceptions()[0], "Требуется авторизация.\r\nURL-запроса: GET api/objects/" + kGuid);
}

TEST_F(TransportTest, ContentIsRawBytesAndMultipartIsFramed) {
    Connect();
    // The length is given explicitly because the data contains a zero byte, where a plain C string
    // would end. Losing the tail would show in the comparisons below.
    const std::string bytes("PK\x03\x04\0\x01\xff", 7);
    fServer->SetHandler([&](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/api/content/tok_1-A") {
            res.set_content(bytes, "application/octet-stream");
            return true;
        }
        if (req.path == "/api/content/gz") {
            res.set_content(Gzip(bytes), "application/octet-stream");
            res.set_header("Content-Encoding", "gzip");
            return true;
        }
        if (req.path == "/api/content/missing") {
            res.status = 404;
            return true;
        }
        if (req.path == "/api/content") {
            res.set_content(R"({"TempToken":"t1","Name":"a","Extension":"ini"})", "application/json");
            return true;
        }
        return false;
    });
    EXPECT_EQ(ApiGetContent(QsApiTail::Content("tok_1-A")), bytes);
    EXPECT_FALSE(fServer->Last().HasHeader("Content-Type"));
    // The packed copy must come out as the same bytes, so unpacking applies to raw content as well
    // as to JSON.
    EXPECT_EQ(ApiGetContent(QsApiTail::Content("gz")), bytes);
    // Raw requests raise their failures to the caller.
    try {
        // A JSON call would publish this failure and return an empty optional. Here the exception
        // reaches the caller, so reaching the next line is an error.
        ApiGetContent(QsApiTail::Content("missing"));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(Parse(e.Message()).Text.find("HTTP 404"), std::string::npos);
    }

    std::string boundary = MakeBoundary();
    // 8 leading characters and the 12 of the fixed ending make 20.
    ASSERT_EQ(boundary.size(), 20u);
    EXPECT_EQ(boundary.substr(8), "_cv_boundary");
    // A quote in the file name would end the quoted header value early, so it is replaced by an
    // underscore. The content keeps its own line end, and the framing adds another before the
    // closing boundary.
    std::string body = MakeMultipartBody(boundary, "Data\"Scheme.ini", "[Classes]\r\n");
    EXPECT_EQ(body, "--" + boundary + "\r\nContent-disposition: form-data; filename=\"Data_Scheme.ini\"\r\n" +
                        "Content-Type: application/octet-stream\r\n\r\n[Classes]\r\n\r\n--" + boundary + "--\r\n\r\n");
    std::optional<TQsJson> posted = ApiPostContent(boundary, body);
    ASSERT_TRUE(posted);
    EXPECT_EQ((*posted)["TempToken"], "t1");
    // The header must name the same boundary that the body was built with, or the server could not
    // find the parts.
    EXPECT_EQ(fServer->Last().Header("Content-Type"), "multipart/form-data; boundary=" + boundary);
}

TEST(QsHttpTest, EncodersAndLoopback) {
    // A space becomes %20 and not a plus, the slash is encoded too, and a letter outside ASCII
    // gives one escape for each of its UTF-8 bytes.
    EXPECT_EQ(QsUrlEncodeComponent("a b&c=d/é~"), "a%20b%26c%3Dd%2F%C3%A9~");
    // For a whole URL the separators stay, and an escape already present is kept: %26 must not
    // turn into %2526.
    EXPECT_EQ(QsUrlEncodeKeepSeparators("http://h:1/api/x y?a=%26&b=Зд"), "http://h:1/api/x%20y?a=%26&b=%D0%97%D0%B4");
    EXPECT_TRUE(QsIsLoopbackUrl("http://127.0.0.1:8080/x"));
    EXPECT_TRUE(QsIsLoopbackUrl("http://localhost"));
    EXPECT_TRUE(QsIsLoopbackUrl("http://[::1]:80/"));
    // This host only begins like the loopback address. The host has to be compared as a whole, or
    // any domain with such a prefix would count as local.
    EXPECT_FALSE(QsIsLoopbackUrl("http://127.0.0.1.example.org/"));
    EXPECT_FALSE(QsIsLoopbackUrl("http://ostrand.example.org"));
    // The scheme comes back in lower case, so callers can compare it directly.
    EXPECT_EQ(QsUrlScheme("HTTPS://x"), "https");
    EXPECT_TRUE(QsMissingTlsLibraries().empty());
    std::string out;
    // Input that is not gzip is reported by the return value, without an exception.
    EXPECT_FALSE(QsGunzip("not gzip", out));
}

TEST_F(TransportTest, NewObjectBodiesAreSentAsBuilt) {
    Connect();
    ASSERT_TRUE(ApiCreateObject(QsApiTail::CreateUnder(kGuid), MakeNewObjectBody("Здание 1", kGuid2).dump()));
    TRecordedRequest req = fServer->Last();
    EXPECT_EQ(req.Target, "/api/objects?parent=" + kGuid);
    // Compared as text and not as parsed JSON, so the order of the keys is fixed here too: Id,
    // Name, Entity.
    EXPECT_EQ(req.Body, R"({"Id":"00000000-0000-0000-0000-000000000000","Name":"Здание 1",)"
                        R"("Entity":{"Id":")" +
                            kGuid2 + R"(","Name":"forvalidation"}})");

    // Attributes are keyed by their identifier, which is repeated as Id inside the entry. The
    // builder must take over this object unchanged.
    TQsJson attributes = {{kGuid, {{"Id", kGuid}, {"Type", 2}, {"Name", "forvalidation"}, {"Value", "x"}}}};
    TQsJson item = MakeNewCollectionItemBody(kGuid2, attributes);
    EXPECT_EQ(item["Name"], "forvalidation");
    EXPECT_EQ(item["Entity"]["Id"], kGuid2);
    EXPECT_EQ(item["Attributes"], attributes);
    ASSERT_TRUE(ApiAddCollectionItem(QsApiTail::Collection(kGuid, kGuid2), item.dump()));
    EXPECT_EQ(fServer->Last().Target, "/api/objects/" + kGuid + "/collections?attributeId=" + kGuid2);
    EXPECT_EQ(TQsJson::parse(fServer->Last().Body), item);
}

// Runs without the fixture, so there is neither a server nor a login: the list comes from the
// client itself.
TEST(QsHttpTest, AttributeTypesAreFixed) {
    TQsJson types = ApiGetAttributeTypes();
    ASSERT_EQ(types.size(), 11u);
    EXPECT_EQ(types[0]["Caption"], "Число");
    EXPECT_EQ(types[0]["SupportsUnits"], true);
    // A property that does not apply is left out altogether, so readers have to test for the key
    // and not for false.
    EXPECT_FALSE(types[8].contains("IsScalar"));
    // The position in the list is not the type number: the entry at index 10 has type 15. Look
    // entries up by their Type field.
    EXPECT_EQ(types[10]["Type"], 15);
    EXPECT_EQ(types[7]["Constraints"], TQsJson::parse(R"({"Entity":2,"ObjectRoot":1})"));
}

}  // namespace
}  // namespace cvp::test
