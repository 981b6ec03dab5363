/*
 * Carries host-value requests over the bus and reduces exceptions and answers to plain text, so
 * callers need no direct link to the class that answers.
 */
#include "infosystem/uQsCustomTypes.h"

#include "infrastructure/MessageBus2.h"

namespace cvp {

namespace {
template <typename TRequest>
TQsVariant Ask(TQsVariant value) {
    // Subscribers write into this local object, and its Value is read after Send. If none answers,
    // the input comes back unchanged.
    TRequest request{std::move(value)};
    MessageBus().Send(request);
    return std::move(request.Value);
}
}  // namespace

TQsVariant RequestHostValue(int32_t request, TQsVariant value) {
    switch (request) {
        case QsHostValue::CommonFolder: return Ask<TgvkQsCommonFolderRequest>(std::move(value));
        case QsHostValue::BaseUrl: return Ask<TgvkQsBaseUrlRequest>(std::move(value));
        case QsHostValue::UserName: return Ask<TgvkQsUserNameRequest>(std::move(value));
        case QsHostValue::Connected: return Ask<TgvkQsConnectedRequest>(std::move(value));
        case QsHostValue::AccessToken: return Ask<TgvkQsAccessTokenRequest>(std::move(value));
        case QsHostValue::ProjectName: return Ask<TgvkQsProjectNameRequest>(std::move(value));
        default: return value;
    }
}

// `error` must hold an exception, as rethrowing a null pointer is undefined.
std::string QsExceptionText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Неизвестная ошибка";
    }
}

std::string HostValueText(int32_t request, TQsVariant value) {
    TQsVariant answer = RequestHostValue(request, std::move(value));
    // An unanswered folder request still holds its integer kind, so it yields an empty text here.
    if (const auto* text = std::get_if<std::string>(&answer)) return *text;
    return std::string();
}

}  // namespace cvp
