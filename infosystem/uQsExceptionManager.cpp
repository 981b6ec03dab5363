#include "infosystem/uQsExceptionManager.h"

#include "infrastructure/CvLogs.h"

#include <cmath>
#include <limits>
#include <shared_mutex>
#include <vector>

namespace cvp {

namespace {

template <typename E>
TExceptionClass Class(const char* name) {
    return ExceptionClassOf<E>(name);
}

const std::vector<std::string>& DefaultTlsLibraries() {
    static const std::vector<std::string> libraries = {"libcurl4 (OpenSSL)", "libssl3"};
    return libraries;
}

std::string TlsMessage(const std::vector<std::string>& libraries) {
    std::string text = "Для работы приложения по протоколу https требуется наличие библиотек:";
    for (const auto& library : libraries) text += "\r\n    " + library;
    text += "\r\nУстановите указанные библиотеки и попробуйте ещё раз.";
    return text;
}

struct TRowText {
    int32_t Code;
    TExceptionClass Class;
    const char* Caption;
    std::string Message;
};

const std::vector<TRowText>& RowTexts() {
    static const std::vector<TRowText> rows = {
        {QsErrorCode::System, Class<Exception>("Exception"), "Системное исключение", ""},
        {QsErrorCode::DataSchemeClassMissing, Class<EQsInitException>("EQsInitException"),
         "Экземпляр ЦИМ не пригоден для работы с программным обеспечением Corvane.",
         "Класс \"#Схема данных\" не определён."},
        {QsErrorCode::IniFileAttMissing, Class<EQsInitException>("EQsInitException"),
         "Экземпляр ЦИМ не пригоден для работы с программным обеспечением Corvane.",
         "Атрибут \"#ini-файл\" не определён в классе \"#Схема данных\"."},
        {QsErrorCode::IniFileAttNotFile, Class<EQsInitException>("EQsInitException"),
         "Экземпляр ЦИМ не пригоден для работы с программным обеспечением Corvane.",
         "Атрибут \"#ini-файл\" в классе \"#Схема данных\" имеет неправильный тип. Ожидаемый тип - Файл."},
        {QsErrorCode::DataSchemeObjectNotUnique, Class<EQsInitException>("EQsInitException"),
         "Экземпляр ЦИМ не пригоден для работы с программным обеспечением Corvane.",
         "Найдено более одного объекта \"#Схема данных\" класса \"#Схема данных\"."},
        {QsErrorCode::DataSchemeObjectMissing, Class<EQsInitException>("EQsInitException"),
         "Экземпляр ЦИМ не пригоден для работы с программным обеспечением Corvane.",
         "Объект \"#Схема данных\" класса \"#Схема данных\" не найден."},
        {QsErrorCode::IniFileEmpty, Class<EQsInitException>("EQsInitException"),
         "Экземпляр ЦИМ не пригоден для работы с программным обеспечением Corvane.",
         "Атрибут \"#ini-файл\" объекта \"#Схема данных\" пустой."},
        {QsErrorCode::IniFileWrongFormat, Class<EQsInitException>("EQsInitException"),
         "Экземпляр ЦИМ не пригоден для работы с программным обеспечением Corvane.",
         "Ini-файл, сохранённый в объекте \"#Схема данных\", пустой или имеет неправильный формат."},
        {QsErrorCode::RequiredConstsMissing, Class<EQsInitException>("EQsInitException"),
         "Экземпляр ЦИМ не пригоден для работы с этой версией программного модуля.",
         "Ini-файл, сохранённый в объекте \"#Схема данных\", содержит определения не для всех требуемых "
         "констант.\r\nСкорее всего, схема данных экземпляра ЦИМ устарела и требует обновления."},
        {QsErrorCode::NewObjectNameMissing, Class<ECreateQsObjectException>("ECreateQsObjectException"),
         "Ошибка создания нового объекта ЦИМ.", "Не задано \"Имя\" для создаваемого объекта."},
        {QsErrorCode::NewObjectClassMissing, Class<ECreateQsObjectException>("ECreateQsObjectException"),
         "Ошибка создания нового объекта ЦИМ.", "Не назначен \"Класс\" для создаваемого объекта."},
        {QsErrorCode::NewObjectParentMissing, Class<ECreateQsObjectException>("ECreateQsObjectException"),
         "Ошибка создания нового объекта ЦИМ.", "Не назначен \"Родительский объект\" для создаваемого объекта."},
        {QsErrorCode::RegisterAttTypeUnsupported, Class<ERegisterClassException>("ERegisterClassException"),
         "Ошибка при регистрации пользовательского класса.", "Неподдерживаемый для регистрации тип атрибута."},
        {QsErrorCode::RegisterAttOperatorUnsupported, Class<ERegisterClassException>("ERegisterClassException"),
         "Ошибка при регистрации пользовательского класса.",
         "Неподдерживаемый для регистрации оператор для данного типа атрибута."},
        {QsErrorCode::RegisterConditionUnsupported, Class<ERegisterClassException>("ERegisterClassException"),
         "Ошибка при регистрации пользовательского класса.", "Неподдерживаемый для регистрации тип условия."},
        {QsErrorCode::RegisterConditionOperatorUnsupported, Class<ERegisterClassException>("ERegisterClassException"),
         "Ошибка при регистрации пользовательского класса.",
         "Неподдерживаемый для регистрации оператор для данного условия."},
        {QsErrorCode::RegisterNotInitialised, Class<ERegisterClassException>("ERegisterClassException"),
         "Ошибка при регистрации пользовательского класса.", "Не выполнена инициализация Ostrand."},
        {QsErrorCode::RegisterClassNotFound, Class<ERegisterClassException>("ERegisterClassException"),
         "Ошибка при регистрации пользовательского класса.", "Класс не найден."},
        {QsErrorCode::RegisterAttNotFound, Class<ERegisterClassException>("ERegisterClassException"),
         "Ошибка при регистрации пользовательского класса.", "Для указанного класса атрибут не найден."},
        {QsErrorCode::RegisterLinkedObjectNotFound, Class<ERegisterClassException>("ERegisterClassException"),
         "Ошибка при регистрации пользовательского класса.", "Не найден ссылочный объект."},
        {QsErrorCode::RegisterValueNotDate, Class<ERegisterClassException>("ERegisterClassException"),
         "Ошибка при регистрации пользовательского класса.", "Значение невозможно конвертировать в тип \"TDate\"."},
        {QsErrorCode::RegisterValueNotTime, Class<ERegisterClassException>("ERegisterClassException"),
         "Ошибка при регистрации пользовательского класса.", "Значение невозможно конвертировать в тип \"TTime\"."},
        {QsErrorCode::RegisterValueNotDateTime, Class<ERegisterClassException>("ERegisterClassException"),
         "Ошибка при регистрации пользовательского класса.", "Значение невозможно конвертировать в тип \"TDateTime\"."},
        {QsErrorCode::RegisterValueNotNumber, Class<ERegisterClassException>("ERegisterClassException"),
         "Ошибка при регистрации пользовательского класса.", "Значение невозможно конвертировать в тип \"Numeric\"."},
        {QsErrorCode::RegisterNullNotAllowed, Class<ERegisterClassException>("ERegisterClassException"),
         "Ошибка при регистрации пользовательского класса.",
         "Значение Null не может использоваться с этим типом условий."},
        {QsErrorCode::NoTls, Class<ENoSSLDllFound>("ENoSSLDllFound"), "Ошибка инициализации приложения",
         TlsMessage(DefaultTlsLibraries())},
        {QsErrorCode::AccessDenied, Class<EAuthError>("EAuthError"), "Ошибка авторизации",
         "Доступ к выбранному экземпляру ЦИМ \"%s\" запрещён.\r\nЗапросите доступ у администратора ЦИМ для "
         "идентификатора клиента \"%s\"."},
        {QsErrorCode::WrongCredentials, Class<EAuthError>("EAuthError"), "Ошибка авторизации",
         "Указано неверное имя пользователя либо его пароль.\r\nВведите другие данные и попробуйте ещё раз."},
        {QsErrorCode::WrongUrl, Class<EAuthError>("EAuthError"), "Ошибка авторизации",
         "Введен некорректный URL источника данных.\r\nВведите другой URL и попробуйте еще раз."},
        {QsErrorCode::SearchAliasExists, Class<ERegisterSearchException>("ERegisterSearchException"),
         "Ошибка при регистрации пользоваьельского класса для поискового запроса.",
         "Поисковой запрос с таким именем уже существует."},
        {QsErrorCode::SearchDefinitionInvalid, Class<ERegisterSearchException>("ERegisterSearchException"),
         "Ошибка при регистрации пользоваьельского класса для поискового запроса.",
         "Неверный формат поискового запроса."},
        {QsErrorCode::SearchTreeParentNotFound, Class<ERegisterSearchException>("ERegisterSearchException"),
         "Ошибка при регистрации пользоваьельского класса для поискового запроса.",
         "Не найдет объект с таким алиасом."},
        {QsErrorCode::WrongAttReference, Class<EQsObjectException>("EQsObjectException"),
         "Ошибка при работе с экземпляром TQsObject.", "Указана неверная ссылка на атрибут."},
        {QsErrorCode::WrongAttType, Class<EQsObjectException>("EQsObjectException"),
         "Ошибка при работе с экземпляром TQsObject.", "Указан неверный тип атрибута."},
        {QsErrorCode::K3mbVersionTooOld, Class<EK3mbException>("EK3mbException"), "Ошибка в драйвере k3mb.",
         "Номер версии k3mb меньше минимально допустимой (2020.0115)."},
        {QsErrorCode::K3mbApiNotPrepared, Class<EK3mbException>("EK3mbException"), "Ошибка в драйвере k3mb.",
         "API k3mb не подготовлено. Внутренняя ошибка."},
        {QsErrorCode::K3mbNoApiInstance, Class<EK3mbException>("EK3mbException"), "Ошибка в драйвере k3mb.",
         "Не получен экземпляр API k3mb."},
        {QsErrorCode::K3mbWrongStatus, Class<EK3mbException>("EK3mbException"), "Ошибка в драйвере k3mb.",
         "Неверный статус драйвера k3mb."},
        {QsErrorCode::K3mbNoFoundInterface, Class<EK3mbException>("EK3mbException"), "Ошибка в драйвере k3mb.",
         "Не найден интрерфейс Found."},
        {QsErrorCode::K3mbNoIdxInterface, Class<EK3mbException>("EK3mbException"), "Ошибка в драйвере k3mb.",
         "Не найден интрерфейс Idx."},
        {QsErrorCode::K3mbNoElementByUid, Class<EK3mbException>("EK3mbException"), "Ошибка в драйвере k3mb.",
         "Не найдено ни одного элемента по UID."},
        {QsErrorCode::K3mbNoFactoryInterface, Class<EK3mbException>("EK3mbException"), "Ошибка в драйвере k3mb.",
         "Не найден интрерфейс Factory3."},
        {QsErrorCode::K3mbSaveFailed, Class<EK3mbException>("EK3mbException"), "Ошибка в драйвере k3mb.",
         "Ошибка при сохрании файла на диск."},
        {QsErrorCode::K3mbInitialising, Class<EK3mbException>("EK3mbException"), "Ошибка в драйвере k3mb.",
         "K3mb еще в процессе инициализации. Попробуйте чуть позже."},
        {QsErrorCode::K3mbNoModelId, Class<EK3mbException>("EK3mbException"), "Ошибка в драйвере k3mb.",
         "Не найден идентификатор модели"},
    };
    return rows;
}

const TRowText& RowText(int32_t code) {
    for (const auto& row : RowTexts())
        if (row.Code == code) return row;
    throw Exception("Item not found");
}

// The handlers of the process, filled at start-up and read by every raise.
struct THandlerRegistry {
    std::shared_mutex Lock;
    std::map<int32_t, TqsExceptionHandler> Handlers;
};

THandlerRegistry& Handlers() {
    static THandlerRegistry registry;
    return registry;
}

TqsExceptionHandler FindHandler(int32_t code) {
    auto& registry = Handlers();
    std::shared_lock lock(registry.Lock);
    auto it = registry.Handlers.find(code);
    return it == registry.Handlers.end() ? TqsExceptionHandler() : it->second;
}

// Lenient read of a message: a JSON object, or nothing.
std::optional<TQsJson> ReadMessage(const std::string& message) {
    TQsJson value = TQsJson::parse(message, nullptr, false, true);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
}

bool IsEmptyValue(const TQsJson& value) {
    return value.is_null() || ((value.is_string() || value.is_array() || value.is_object()) && value.empty());
}

// A code is a number (or the text of one) within int32; anything else is no code.
std::optional<int32_t> CodeOf(const TQsJson& value) {
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    if (value.is_number_unsigned()) {
        uint64_t u = value.get<uint64_t>();
        return u <= static_cast<uint64_t>(kMax) ? std::optional<int32_t>(static_cast<int32_t>(u)) : std::nullopt;
    }
    if (value.is_number_integer()) {
        int64_t v = value.get<int64_t>();
        return v >= kMin && v <= kMax ? std::optional<int32_t>(static_cast<int32_t>(v)) : std::nullopt;
    }
    if (value.is_number()) {
        double d = std::trunc(value.get<double>());
        if (!(d >= static_cast<double>(kMin) && d <= static_cast<double>(kMax))) return std::nullopt;  // NaN too
        return static_cast<int32_t>(d);
    }
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        try {
            std::size_t used = 0;
            int code = std::stoi(s, &used);
            if (used == s.size()) return code;
        } catch (const std::exception&) {}
    }
    return std::nullopt;
}

// A message as a JSON object; a plain text becomes the message of code 0.
TQsJson MessageObject(const std::string& message) {
    if (message.empty()) return TQsJson::object();
    if (auto value = ReadMessage(message)) return *value;
    return TQsJson::parse(TQsExceptionManager::MakeExceptionMessage(0, RowText(0).Caption, message));
}

}  // namespace

void TQsExceptionManager::Init() {
    for (const auto& row : RowTexts())
        fTable.emplace(row.Code, TErrorRow{row.Class, MakeExceptionMessage(row.Code, row.Caption, row.Message)});
}

void TQsExceptionManager::Finalyze() { fTable.clear(); }

std::string TQsExceptionManager::MakeExceptionMessage(int32_t code, const std::string& caption,
                                                      const std::string& message) {
    TQsJson value = TQsJson::object();
    value["Message"] = message;
    value["Header"] = caption;
    value["ExceptionType"] = code;
    return value.dump(-1, ' ', false, TQsJson::error_handler_t::replace);
}

const TQsExceptionManager::TErrorRow* TQsExceptionManager::Row(int32_t code) const {
    auto it = fTable.find(code);
    return it == fTable.end() ? nullptr : &it->second;
}

bool TQsExceptionManager::RaiseException(int32_t code, const std::optional<TQsJson>& detail, TQsErrorInfo* errorInfo) {
    if (auto handler = FindHandler(code)) return handler(code, errorInfo);
    const TErrorRow* row = Row(code);
    if (!row) throw Exception("Item not found: error code " + std::to_string(code));
    std::string message = row->Message;
    // Rows 0 and 8 never change: the texts of one raise are built here.
    if (code == QsErrorCode::RequiredConstsMissing)
        message = AddDetail(message, "RequiredConsts", detail ? *detail : TQsJson::object());
    else if (code == QsErrorCode::NoTls && detail && detail->is_array() && !detail->empty()) {
        std::vector<std::string> libraries;
        for (const auto& item : *detail) libraries.push_back(item.is_string() ? item.get<std::string>() : item.dump());
        message = MakeExceptionMessage(code, RowText(code).Caption, TlsMessage(libraries));
    }
    RaiseRow(row->Class, message);
}

bool TQsExceptionManager::ReRaiseException(const std::string& message) {
    int32_t code = 0;
    std::string caption, text;
    std::optional<TQsJson> detail = ParseExceptionMessage(message, code, caption, text);
    if (code == QsErrorCode::System) {
        if (auto handler = FindHandler(code)) return handler(code, nullptr);
        RaiseRow(Class<Exception>("Exception"), MakeExceptionMessage(code, caption, text));
    }
    return RaiseException(code, detail, nullptr);
}

void TQsExceptionManager::RaiseRow(const TExceptionClass& klass, const std::string& message) {
    Log::Error("TQsExceptionManager.RaiseException", message);
    klass.Raise(message);
    throw Exception(message);  // not reached: Raise throws
}

void TQsExceptionManager::RegisterHandler(int32_t code, TqsExceptionHandler handler) {
    auto& registry = Handlers();
    std::unique_lock lock(registry.Lock);
    registry.Handlers.emplace(code, std::move(handler));
}

std::optional<TQsJson> TQsExceptionManager::ParseExceptionMessage(const std::string& message, int32_t& code,
                                                                  std::string& caption, std::string& text) {
    std::optional<TQsJson> value = ReadMessage(message);
    std::optional<int32_t> parsedCode;
    if (value) {
        auto it = value->find("ExceptionType");
        if (it != value->end() && !IsEmptyValue(*it)) parsedCode = CodeOf(*it);
    }
    if (parsedCode) {
        code = *parsedCode;
        // Texts of another type are taken in their JSON form.
        caption = QsJsonText(*value, "Header");
        text = QsJsonText(*value, "Message");
    } else {
        code = 0;
        caption = RowText(0).Caption;
        text = message;
    }
    if (value) {
        auto it = value->find("ExceptionDetail");
        if (it != value->end() && !IsEmptyValue(*it)) return *it;
    }
    return std::nullopt;
}

std::string TQsExceptionManager::AddDetail(const std::string& message, const std::string& detailName,
                                           const TQsJson& detail) {
    TQsJson value = MessageObject(message);
    std::string detailText = detail.dump(-1, ' ', false, TQsJson::error_handler_t::replace);
    if (detailText.find(detailName) == std::string::npos) {
        TQsJson item = TQsJson::object();
        item[detailName] = detail;
        value["ExceptionDetail"] = TQsJson::array({item});
    } else {
        value["ExceptionDetail"] = detail;
    }
    return value.dump(-1, ' ', false, TQsJson::error_handler_t::replace);
}

std::string TQsExceptionManager::ChangeHeader(const std::string& message, const std::string& header) {
    TQsJson value = MessageObject(message);
    value["Header"] = header;
    return value.dump(-1, ' ', false, TQsJson::error_handler_t::replace);
}

std::string TQsExceptionManager::ChangeMessage(const std::string& message, const std::string& newMessage) {
    TQsJson value = MessageObject(message);
    value["Message"] = newMessage;
    return value.dump(-1, ' ', false, TQsJson::error_handler_t::replace);
}

}  // namespace cvp
