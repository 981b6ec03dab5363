/*
 * Checks how numeric codes become exceptions whose message is a JSON text holding code, caption,
 * text and an optional detail. Codes select a row of the manager's table, which gives the
 * exception class and the wording; a registered handler can take the place of raising. The manager
 * is one object for the whole process, so several tests compare a row before and after a raise, or
 * raise from two threads, to show that the text of one raise never ends up in the table.
 */
#include "infosystem/uQsExceptionManager.h"

#include <gtest/gtest.h>

#include <thread>

namespace cvp {
namespace {

TQsExceptionManager& Manager() { return TQsExceptionManager::GetInstance(); }

// Code starts at -1, so a parse that left it untouched could not pass for code 0.
struct TParsed {
    int32_t Code = -1;
    std::string Caption, Text;
    std::optional<TQsJson> Detail;
};

TParsed Parse(const std::string& message) {
    TParsed p;
    p.Detail = TQsExceptionManager::ParseExceptionMessage(message, p.Code, p.Caption, p.Text);
    return p;
}

TEST(TQsExceptionManagerTest, MessageJsonComposesAndParsesBack) {
    std::string message = TQsExceptionManager::MakeExceptionMessage(72, "Заголовок", "Текст\r\n\"в кавычках\"");
    // The whole text is compared, so the order of the members and the escaping of line breaks and
    // quotes count as well as the values.
    EXPECT_EQ(message, R"({"Message":"Текст\r\n\"в кавычках\"","Header":"Заголовок","ExceptionType":72})");
    TParsed p = Parse(message);
    EXPECT_EQ(p.Code, 72);
    EXPECT_EQ(p.Caption, "Заголовок");
    EXPECT_EQ(p.Text, "Текст\r\n\"в кавычках\"");
    EXPECT_FALSE(p.Detail);

    std::string withDetail = TQsExceptionManager::AddDetail(message, "Info", TQsJson{{"a", 1}});
    p = Parse(withDetail);
    ASSERT_TRUE(p.Detail);
    // The name given to AddDetail becomes the key of an object, and that object is wrapped in an
    // array.
    EXPECT_EQ(p.Detail->dump(), R"([{"Info":{"a":1}}])");
    // A detail that names itself already stands as it is; an earlier detail is dropped.
    p = Parse(TQsExceptionManager::AddDetail(withDetail, "Info", TQsJson::array({TQsJson{{"Info", 2}}})));
    EXPECT_EQ(p.Detail->dump(), R"([{"Info":2}])");

    // Both calls return a changed text and leave the other members alone, which is why they can be
    // nested and the code is still 72.
    p = Parse(TQsExceptionManager::ChangeHeader(TQsExceptionManager::ChangeMessage(message, "Новый"), "H"));
    EXPECT_EQ(p.Code, 72);
    EXPECT_EQ(p.Caption, "H");
    EXPECT_EQ(p.Text, "Новый");
}

TEST(TQsExceptionManagerTest, PlainTextAndJsonWithoutCodeAreCodeZero) {
    // Whatever has no usable code is kept whole as the text. Even {"Message":"x"} gives the
    // complete JSON back and not just x, so nothing of the input is lost.
    for (const std::string& text : {std::string("Access violation at address 0"), std::string(R"({"Message":"x"})"),
                                    std::string(R"({"ExceptionType":"","Message":"x"})"), std::string("")}) {
        TParsed p = Parse(text);
        EXPECT_EQ(p.Code, 0) << text;
        EXPECT_EQ(p.Caption, "Системное исключение");
        EXPECT_EQ(p.Text, text);
        EXPECT_FALSE(p.Detail);
    }
}

// Messages from a server: a code outside int32 is no code, and a caption or text of another type
// is read in its JSON form instead of throwing.
TEST(TQsExceptionManagerTest, ServerMessagesOfUnexpectedTypesParseSafely) {
    // The numbers aim at careless conversion. 4294967368 is 2^32 + 72, so cutting it to 32 bits
    // would yield the valid code 72, and 18446744073709551615 would turn into -1. 71.9 lies within
    // range and loses its fraction, and -2147483648 is the lowest value still accepted. A null
    // Header reads as an empty caption, while other types appear as their JSON text.
    struct {
        const char* Message;
        int32_t Code;
        const char* Caption;  // null: the caption of code 0
        const char* Text;     // null: the message itself
    } const rows[] = {
        {R"({"ExceptionType":1e300,"Message":"m","Header":"h"})", 0, nullptr, nullptr},
        {R"({"ExceptionType":-3e9,"Message":"m","Header":"h"})", 0, nullptr, nullptr},
        {R"({"ExceptionType":4294967368,"Message":"m","Header":"h"})", 0, nullptr, nullptr},
        {R"({"ExceptionType":18446744073709551615,"Message":"m"})", 0, nullptr, nullptr},
        {R"({"ExceptionType":"99999999999","Message":"m"})", 0, nullptr, nullptr},
        {R"({"ExceptionType":71.9,"Message":"m","Header":"h"})", 71, "h", "m"},
        {R"({"ExceptionType":-2147483648,"Message":"m","Header":"h"})", INT32_MIN, "h", "m"},
        {R"({"ExceptionType":72,"Message":{"a":1},"Header":5})", 72, "5", R"({"a":1})"},
        {R"({"ExceptionType":72,"Message":["x"],"Header":null})", 72, "", R"(["x"])"},
        {R"({"ExceptionType":72,"Message":true,"Header":1.5})", 72, "1.5", "true"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Message);
        TParsed p;
        ASSERT_NO_THROW(p = Parse(row.Message));
        EXPECT_EQ(p.Code, row.Code);
        EXPECT_EQ(p.Caption, row.Caption ? std::string(row.Caption) : std::string("Системное исключение"));
        EXPECT_EQ(p.Text, row.Text ? std::string(row.Text) : std::string(row.Message));
    }
}

TEST(TQsExceptionManagerTest, RaiseByCodeThrowsTheRowsClassAndMessage) {
    try {
        Manager().RaiseException(72);
        FAIL() << "no exception";
    } catch (const EAuthError& e) {
        TParsed p = Parse(e.Message());
        EXPECT_EQ(p.Code, 72);
        EXPECT_EQ(p.Caption, "Ошибка авторизации");
        EXPECT_EQ(p.Text,
                  "Указано неверное имя пользователя либо его пароль.\r\nВведите другие данные и попробуйте ещё раз.");
    }
    // EXPECT_THROW also accepts classes derived from the named one, so these lines fix the family
    // of each code, not the exact class.
    EXPECT_THROW(Manager().RaiseException(1), EQsInitException);
    EXPECT_THROW(Manager().RaiseException(21), ECreateQsObjectException);
    EXPECT_THROW(Manager().RaiseException(45), ERegisterClassException);
    EXPECT_THROW(Manager().RaiseException(91), ERegisterSearchException);
    EXPECT_THROW(Manager().RaiseException(100), EQsObjectException);
    EXPECT_THROW(Manager().RaiseException(140), EK3mbException);
    // Placeholders are raised as they stand.
    try {
        Manager().RaiseException(71);
    } catch (const EAuthError& e) {
        EXPECT_NE(Parse(e.Message()).Text.find("\"%s\""), std::string::npos);
    }
}

TEST(TQsExceptionManagerTest, CodeWithoutRowOrHandlerFails) {
    // Catch clauses are tried from top to bottom, so the narrower class comes first; behind
    // Exception it would be taken for the expected failure.
    try {
        Manager().RaiseException(75);
        FAIL() << "no exception";
    } catch (const EAuthError&) {
        FAIL() << "wrong class";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("Item not found"), std::string::npos);
    }
}

TEST(TQsExceptionManagerTest, HandlerReplacesRaisingAndTheFirstOneWins) {
    int calls = 0;
    TQsErrorInfo info;
    TQsErrorInfo* seen = nullptr;
    TQsExceptionManager::RegisterHandler(120, [&](int32_t code, TQsErrorInfo* errorInfo) {
        ++calls;
        seen = errorInfo;
        return code == 120 && calls == 1;
    });
    // This handler throws, so if a later registration replaced or followed the first one, the
    // raises below would end in an exception.
    TQsExceptionManager::RegisterHandler(120, [](int32_t, TQsErrorInfo*) -> bool { throw Exception("second"); });
    EXPECT_TRUE(Manager().RaiseException(120, std::nullopt, &info));
    EXPECT_EQ(seen, &info);
    // The handler returns false on its second call. That value comes back to the caller and does
    // not lead to a raise.
    EXPECT_FALSE(Manager().RaiseException(120));
    EXPECT_EQ(calls, 2);
}

TEST(TQsExceptionManagerTest, RequiredConstsDetailIsBuiltPerRaise) {
    // A copy of the text, not a reference, since the comparison after the raise would otherwise
    // compare the row with itself.
    const std::string before = Manager().Row(8)->Message;
    TQsJson detail = {{"Classes", {"Room"}}, {"Attributes", TQsJson::array()}, {"Objects", {"OIAE", "VocTKP"}}};
    std::string raised;
    try {
        Manager().RaiseException(8, detail);
    } catch (const EQsInitException& e) {
        raised = e.Message();
    }
    TParsed p = Parse(raised);
    EXPECT_EQ(p.Code, 8);
    EXPECT_EQ(p.Caption, "Экземпляр ЦИМ не пригоден для работы с этой версией программного модуля.");
    ASSERT_TRUE(p.Detail && p.Detail->is_array() && p.Detail->size() == 1);
    EXPECT_EQ((*p.Detail)[0].size(), 1u);
    EXPECT_EQ((*p.Detail)[0]["RequiredConsts"], detail);
    // The detail went into the raised message only; if it were stored in the row, the next raise
    // of code 8 would carry it along.
    EXPECT_EQ(Manager().Row(8)->Message, before);

    // Raised again, the message keeps its detail.
    try {
        Manager().ReRaiseException(raised);
    } catch (const EQsInitException& e) {
        EXPECT_EQ(Parse(e.Message()).Detail->dump(), p.Detail->dump());
    }
}

TEST(TQsExceptionManagerTest, ReRaiseKeepsTheCodeOrTheCaughtText) {
    const std::string rowZero = Manager().Row(0)->Message;
    try {
        Manager().ReRaiseException("Connection refused");
        FAIL() << "no exception";
    } catch (const EAuthError&) {
        FAIL() << "wrong class";
    } catch (const Exception& e) {
        // The clause above also matches derived classes, so the class name is what proves that a
        // plain Exception was thrown.
        EXPECT_STREQ(e.ClassName(), "Exception");
        TParsed p = Parse(e.Message());
        EXPECT_EQ(p.Code, 0);
        EXPECT_EQ(p.Caption, "Системное исключение");
        EXPECT_EQ(p.Text, "Connection refused");
    }
    EXPECT_EQ(Manager().Row(0)->Message, rowZero);

    // Another code raises the table's own message for it.
    try {
        // Caption "x" and text "y" are dropped: for a code other than 0 without a detail, the
        // wording comes from row 73.
        Manager().ReRaiseException(TQsExceptionManager::MakeExceptionMessage(73, "x", "y"));
        FAIL() << "no exception";
    } catch (const EAuthError& e) {
        EXPECT_EQ(e.Message(), Manager().Row(73)->Message);
    }
}

// Both workers raise code 0 with a different text each time. Were the text placed in the shared
// row on its way into the exception, one thread would now and then read the other's.
TEST(TQsExceptionManagerTest, ConcurrentRaisesKeepTheirOwnTexts) {
    auto worker = [](int id, bool* ok) {
        for (int i = 0; i < 200; ++i) {
            std::string text = "worker " + std::to_string(id) + " #" + std::to_string(i);
            try {
                TQsExceptionManager::GetInstance().ReRaiseException(text);
            } catch (const Exception& e) {
                if (Parse(e.Message()).Text != text) *ok = false;
            }
        }
    };
    // Each thread writes only its own flag and both are read after join, so they need no lock or
    // atomic type.
    bool ok1 = true, ok2 = true;
    std::thread t1(worker, 1, &ok1), t2(worker, 2, &ok2);
    t1.join();
    t2.join();
    EXPECT_TRUE(ok1 && ok2);
}

TEST(TQsExceptionManagerTest, TlsErrorNamesTheMissingLibraries) {
    try {
        Manager().RaiseException(70, TQsJson::array({"libcurl4 (OpenSSL)"}));
        FAIL() << "no exception";
    } catch (const ENoSSLDllFound& e) {
        TParsed p = Parse(e.Message());
        EXPECT_EQ(p.Code, 70);
        EXPECT_EQ(p.Caption, "Ошибка инициализации приложения");
        // The detail of code 70 is a list of library names, and each is put into the text on a
        // line of its own, indented by four spaces. A library that is not in the list, such as
        // libssl3, must not be mentioned.
        EXPECT_NE(p.Text.find("\r\n    libcurl4 (OpenSSL)\r\n"), std::string::npos);
        EXPECT_EQ(p.Text.find("libssl3"), std::string::npos);
    }
}

}  // namespace
}  // namespace cvp
