// The stand-in's helpers without a server: secrets, dates and identifiers; the store's layout of
// an older file moved over on open.
#include "standins/ostrand/Crypto.h"
#include "standins/ostrand/OstrandStore.h"
#include "standins/ostrand/SqliteDb.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <tuple>

using namespace cvp::standin;

TEST(OstrandSecrets, HashesAreSaltedAndVerifyOnlyTheirSecret) {
    std::string a = HashSecret("123abc", 1000), b = HashSecret("123abc", 1000);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind("pbkdf2-sha256$1000$", 0), 0u);
    EXPECT_TRUE(VerifySecret("123abc", a));
    EXPECT_TRUE(VerifySecret("123abc", b));
    EXPECT_FALSE(VerifySecret("123abd", a));
    EXPECT_FALSE(VerifySecret("", a));
    for (const char* broken : {"", "plain", "pbkdf2-sha256$x$AAAA$AAAA", "pbkdf2-sha256$1000$AAAA", "md5$1$AA$AA",
                               "pbkdf2-sha256$0$AAAA$AAAA", "pbkdf2-sha256$1000$!!$AAAA"})
        EXPECT_FALSE(VerifySecret("123abc", broken)) << broken;
}

TEST(OstrandSecrets, Base64RoundTripsAndRejectsMalformedText) {
    for (std::string s : {std::string(""), std::string("a"), std::string("ab"), std::string("abc"),
                          std::string("quorvelcv:123abc"), std::string("\0\xff\x10", 3)}) {
        std::string out;
        ASSERT_TRUE(Base64Decode(Base64Encode(s), out)) << s;
        EXPECT_EQ(out, s);
    }
    std::string out;
    EXPECT_FALSE(Base64Decode("abc", out));
    EXPECT_FALSE(Base64Decode("ab$=", out));
}

TEST(OstrandIds, GuidsAreRecognisedAndNameGuidsStable) {
    EXPECT_TRUE(IsGuid("8f3b834c-b924-eb11-80d7-bc647091e19f"));
    EXPECT_TRUE(IsGuid("8F3B834C-B924-EB11-80D7-BC647091E19F"));
    EXPECT_FALSE(IsGuid("{8f3b834c-b924-eb11-80d7-bc647091e19f}"));
    EXPECT_FALSE(IsGuid("8f3b834c-b924-eb11-80d7-bc647091e19"));
    EXPECT_FALSE(IsGuid("8f3b834c-b924-eb11-80d7_bc647091e19f"));
    EXPECT_EQ(NameGuid("class:Room"), NameGuid("class:Room"));
    EXPECT_NE(NameGuid("class:Room"), NameGuid("class:room"));
    EXPECT_TRUE(IsGuid(NameGuid("x")));
    EXPECT_TRUE(IsGuid(RandomGuid()));
    EXPECT_NE(RandomGuid(), RandomGuid());
}

TEST(OstrandDates, ClientFormsAreNormalisedAndOthersRefused) {
    struct Case {
        const char* in;
        const char* out;  // nullptr: refused
    } cases[] = {
        {"2021-03-04T05:06:07", "2021-03-04T05:06:07"},
        {"2021-03-04T05:06:07.123", "2021-03-04T05:06:07"},
        {"2021-03-04T05:06:07.123Z", "2021-03-04T05:06:07"},
        {"2021-03-04T05:06:07Z", "2021-03-04T05:06:07"},
        {"2021-03-04", "2021-03-04T00:00:00"},
        {"0001-01-01T00:00:00", "0001-01-01T00:00:00"},
        {"2021-03-04T05:06:07+03:00", nullptr},
        {"2021-13-04T05:06:07", nullptr},
        {"2021-03-04T25:06:07", nullptr},
        {"2021-03-04T05:06:07.", nullptr},
        {"04.03.2021", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        auto d = NormaliseDate(c.in);
        if (c.out) {
            ASSERT_TRUE(d.has_value()) << c.in;
            EXPECT_EQ(*d, c.out) << c.in;
        } else {
            EXPECT_FALSE(d.has_value()) << c.in;
        }
    }
    std::string now = NowText();
    EXPECT_EQ(now.size(), 23u);
    EXPECT_TRUE(NormaliseDate(now).has_value());
}

namespace {

// The columns of a table in their order, read from the file itself.
std::vector<std::string> Columns(SqliteDb& db, const std::string& table) {
    std::vector<std::string> names;
    Statement st(db, "SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid");
    while (st.Step()) names.push_back(st.Text(0));
    return names;
}

// token, name, created, data of every upload, by token.
using UploadRow = std::tuple<std::string, std::string, std::string, std::string>;
std::map<std::string, UploadRow> Uploads(SqliteDb& db) {
    std::map<std::string, UploadRow> rows;
    Statement st(db, "SELECT token, name, created, data FROM uploads");
    while (st.Step()) rows[st.Text(0)] = {st.Text(0), st.Text(1), st.Text(2), st.Blob(3)};
    return rows;
}

}  // namespace

// A store whose uploads table has its data before its last column (as stores were made before the
// uploads were written in place) is moved over when it is opened: every upload keeps its token,
// name, time and bytes, the data becomes the last column, and the store takes new uploads.
TEST(OstrandStoreLayout, AStoreOfTheOldUploadsLayoutIsMovedOverWithItsUploads) {
    cvp::test::TempDir dir;
    const std::string path = (dir / "old.db").string();
    std::string binary = std::string("\0\x01\xff\r\n", 5) + "плохо";
    std::string large(3u << 20, '\0');
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 31 % 251);
    const std::vector<UploadRow> old = {
        {"token-binary", "схема.dwg", "2026-12-01T10:00:00.000", binary},
        {"token-empty", "empty.txt", "2026-12-02T11:00:00.000", ""},
        {"token-large", "plan.bin", "2026-12-03T12:00:00.000", large},
    };
    {
        SqliteDb db(path);
        db.Exec(
            "CREATE TABLE uploads(token TEXT PRIMARY KEY, name TEXT NOT NULL, data BLOB NOT NULL, "
            "created TEXT NOT NULL)");
        for (const auto& [token, name, created, data] : old) {
            Statement st(db, "INSERT INTO uploads(token, name, data, created) VALUES(?1, ?2, ?3, ?4)");
            st.Bind(1, token).Bind(2, name).BindBlob(3, data).Bind(4, created).Run();
        }
        ASSERT_EQ(Columns(db, "uploads").back(), "created");
    }
    std::string added;
    {
        OstrandStore store(path);
        for (const auto& [token, name, created, data] : old) {
            SCOPED_TRACE(token);
            std::optional<std::string> content = store.Content(token);
            ASSERT_TRUE(content.has_value());
            EXPECT_EQ(content->size(), data.size());
            EXPECT_TRUE(*content == data);
        }
        added = store.Upload("new.bin", large)["TempToken"].get<std::string>();
        EXPECT_TRUE(store.Content(added) == large);
    }
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open == 0 ? "after the first open" : "after opening the moved store again");
        if (open == 1) {
            OstrandStore again(path);
        }
        SqliteDb db(path, true);
        EXPECT_EQ(Columns(db, "uploads"), (std::vector<std::string>{"token", "name", "created", "data"}));
        Statement left(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'uploads_before'");
        ASSERT_TRUE(left.Step());
        EXPECT_EQ(left.Int(0), 0) << "the table of the old layout was left behind";
        std::map<std::string, UploadRow> now = Uploads(db);
        EXPECT_EQ(now.size(), old.size() + 1);
        for (const UploadRow& row : old) {
            SCOPED_TRACE(std::get<0>(row));
            EXPECT_TRUE(now[std::get<0>(row)] == row);
        }
        EXPECT_EQ(std::get<1>(now[added]), "new.bin");
        EXPECT_TRUE(std::get<3>(now[added]) == large);
    }
}

// Every request asks for its token: a token saved or found once is answered from memory, also by
// a store opened anew on the same file after its first read, and it still ends when it expires.
TEST(OstrandStoreTokens, AKnownTokenIsAnsweredWithoutAReadUntilItExpires) {
    cvp::test::TempDir dir;
    const std::string path = (dir / "store.db").string();
    const int64_t now = 1'900'000'000;  // later than the clock: the database keeps it
    {
        OstrandStore store(path);
        store.SaveToken("saved", {7, "Инженер"}, now + 100);
    }
    OstrandStore store(path);
    struct Row {
        const char* Name;
        const char* Hash;
        int64_t At;
        std::optional<int64_t> User;  // the user found, or none
        bool Reads;                   // the store's database is read for it
    } rows[] = {
        {"the first time after a restart", "saved", now, 7, true}, {"again", "saved", now + 99, 7, false},
        {"expired", "saved", now + 100, std::nullopt, false},      {"unknown", "other", now, std::nullopt, true},
        {"unknown again", "other", now, std::nullopt, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        StatementRecorder recorder;
        const std::optional<UserRef> user = store.FindToken(row.Hash, row.At);
        EXPECT_EQ(user ? std::optional<int64_t>(user->Id) : std::nullopt, row.User);
        EXPECT_EQ(!recorder.Texts().empty(), row.Reads);
    }
    store.SaveToken("other", {8, "Проверяющий"}, now + 10);
    StatementRecorder recorder;
    ASSERT_TRUE(store.FindToken("other", now).has_value());
    EXPECT_EQ(store.FindToken("other", now)->Name, "Проверяющий");
    EXPECT_TRUE(recorder.Texts().empty());
}
