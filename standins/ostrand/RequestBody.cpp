#include "standins/ostrand/RequestBody.h"

#include "standins/ostrand/Crypto.h"

#include <malloc.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace cvp::standin {

namespace {

// What the allocator and the JSON library take for the pieces of a tree (glibc, 64 bits).
constexpr size_t kChunk = 16;                                   // the allocator's own part of a block
constexpr size_t kValue = sizeof(Json);                         // one value in an array or a member
constexpr size_t kStringObject = sizeof(std::string) + kChunk;  // a string value's own object
constexpr size_t kObject = sizeof(Json::object_t) + kChunk;
constexpr size_t kArray = sizeof(Json::array_t) + kChunk;
constexpr size_t kMember = 32 + sizeof(std::string) + kValue + kChunk;  // a map node: links, key, value
// After a request that took this much, what the allocator keeps goes back to the system.
constexpr size_t kTrimAfter = 1u << 20;

size_t HeapOf(const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 + kChunk : 0; }

// Builds the tree of a JSON text from the parser's events (as the library's own builder
// does), counting each piece's memory as it is made.
class CountingBuilder {
public:
    CountingBuilder(Json& root, size_t allowance, BodyLease* lease)
        : FRoot(root), FAllowance(allowance), FLease(lease) {}

    bool null() { return Place(nullptr); }
    bool boolean(bool v) { return Place(v); }
    bool number_integer(Json::number_integer_t v) { return Place(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return Place(v); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return Place(v); }
    bool string(Json::string_t& v) { return Charge(kStringObject + HeapOf(v)) && Place(std::move(v)); }
    bool binary(Json::binary_t&) { return false; }  // JSON text has none
    bool start_object(std::size_t) { return Charge(kObject) && Open(Json::value_t::object); }
    bool key(Json::string_t& k) {
        if (!Charge(kMember + HeapOf(k))) return false;
        FMember = &(*FStack.back())[k];
        return true;
    }
    bool end_object() {
        FStack.pop_back();
        return true;
    }
    bool start_array(std::size_t) { return Charge(kArray) && Open(Json::value_t::array); }
    bool end_array() {
        FStack.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        FSyntax = true;
        return false;
    }

    // After the parse: the refusal that stopped it, if any.
    void Check() const {
        if (FRefusal) std::rethrow_exception(FRefusal);
        if (FSyntax) throw RequestError(400, "Тело запроса не является JSON");
    }

private:
    bool Charge(size_t bytes) {
        try {
            FUsed += bytes;
            if (FUsed > FAllowance)
                throw RequestError(413, "Тело запроса строит слишком большую структуру JSON (больше " +
                                            std::to_string(FAllowance) + " байт)");
            if (FLease) FLease->Take(bytes);
            return true;
        } catch (...) {
            FRefusal = std::current_exception();
            return false;
        }
    }
    void Uncharge(size_t bytes) {
        FUsed -= bytes;
        if (FLease) FLease->Give(bytes);
    }

    template <class V>
    Json* Slot(V&& v) {
        if (FStack.empty()) {
            FRoot = Json(std::forward<V>(v));
            return &FRoot;
        }
        Json& top = *FStack.back();
        if (!top.is_array()) {
            *FMember = Json(std::forward<V>(v));
            return FMember;
        }
        // a container on the stack only grows while it is the innermost one, so the places of
        // the outer ones stay where they are
        auto& items = top.get_ref<Json::array_t&>();
        if (items.size() == items.capacity()) {
            size_t old = items.capacity(), grown = old ? 2 * old : 1;
            if (!Charge(grown * kValue + kChunk)) return nullptr;
            items.reserve(grown);
            if (old) Uncharge(old * kValue + kChunk);
        }
        items.emplace_back(std::forward<V>(v));
        return &items.back();
    }
    template <class V>
    bool Place(V&& v) {
        return Slot(std::forward<V>(v)) != nullptr;
    }
    bool Open(Json::value_t kind) {
        Json* slot = Slot(kind);
        if (!slot) return false;
        FStack.push_back(slot);
        return true;
    }

    Json& FRoot;
    const size_t FAllowance;
    BodyLease* FLease;
    size_t FUsed = 0;
    std::vector<Json*> FStack;
    Json* FMember = nullptr;
    bool FSyntax = false;
    std::exception_ptr FRefusal;
};

// True when no array or object in the text lies deeper than limit levels; strings are skipped,
// the length of the longest of them noted.
bool NestingWithin(std::string_view text, int limit, size_t& longestString) {
    int depth = 0;
    bool inString = false;
    size_t start = 0;
    longestString = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
                longestString = std::max(longestString, i - start);
            }
        } else if (c == '"') {
            inString = true;
            start = i;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    if (inString) longestString = std::max(longestString, text.size() - start);
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool FormDecode(std::string_view in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '+') {
            out += ' ';
        } else if (in[i] == '%') {
            if (i + 2 >= in.size()) return false;
            int hi = HexDigit(in[i + 1]), lo = HexDigit(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += in[i];
        }
    }
    return true;
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

}  // namespace

bool BodyBudget::TryTake(size_t bytes) {
    size_t used = FInUse.load();
    do {
        if (bytes > FLimit - used) return false;
    } while (!FInUse.compare_exchange_weak(used, used + bytes));
    size_t peak = FPeak.load();
    while (used + bytes > peak && !FPeak.compare_exchange_weak(peak, used + bytes)) {}
    return true;
}

void BodyBudget::Give(size_t bytes) { FInUse -= bytes; }

void BodyBudget::LargeRequestEnded() { FTrimDue = true; }

BodyLease::~BodyLease() {
    if (!FBudget) {
        if (FPeak >= kTrimAfter) malloc_trim(0);
        return;
    }
    FBudget->Give(FReserved);
    // every large request trims as it ends, and the last of a burst once the rest have ended
    if (FPeak >= kTrimAfter) {
        malloc_trim(0);
        FBudget->LargeRequestEnded();
    } else if (FBudget->InUse() < kTrimAfter && FBudget->FTrimDue.exchange(false)) {
        malloc_trim(0);
    }
}

void BodyLease::Reserve(size_t bytes) {
    if (FBudget) {
        if (bytes > FBudget->Limit() - std::min(FReserved, FBudget->Limit()))
            throw RequestError(413, "Тело запроса требует больше памяти, чем сервер отводит всем телам запросов (" +
                                        std::to_string(FBudget->Limit()) + " байт)");
        if (!FBudget->TryTake(bytes)) throw BudgetSpent();
    }
    FReserved += bytes;
}

void BodyLease::Shrink(size_t bytes) {
    size_t keep = FUsed + bytes;
    if (FReserved <= keep) return;
    if (FBudget) FBudget->Give(FReserved - keep);
    FReserved = keep;
}

void BodyLease::Take(size_t bytes) {
    if (FUsed + bytes > FReserved) Reserve(FUsed + bytes - FReserved);
    FUsed += bytes;
    FPeak = std::max(FPeak, FUsed);
}

void BodyLease::Give(size_t bytes) { FUsed -= std::min(bytes, FUsed); }

RequestError BudgetSpent() {
    return RequestError(503, "Сервер занят: память для тел запросов исчерпана, повторите запрос позже");
}

// A client's search naming objects by GUID (a big room's children read at once) takes about
// seven bytes of tree a byte of body: the fixed part admits such a search of some 30 000 GUIDs.
size_t JsonTreeAllowance(size_t bodyBytes) { return 2 * bodyBytes + (16u << 20); }

// the string buffer at most three times the body (see ParseJsonBody), and the tree of a body of
// plain values (about twice its bytes); a denser tree takes more from the budget as it grows
size_t JsonParseNeed(size_t bodyBytes) { return 3 * bodyBytes + 2 * kChunk + 2 * bodyBytes + (256u << 10); }

Json ParseJsonBody(std::string_view text, int maxDepth, BodyLease* lease) {
    size_t longest = 0;
    if (!NestingWithin(text, maxDepth, longest))
        throw RequestError(400, "Вложенность JSON тела запроса глубже " + std::to_string(maxDepth) + " уровней");
    // the parser gathers each string in a buffer of its own, which grows by doubling: at its
    // largest, the longest string twice over while it moves
    const size_t lexer = longest > 15 ? 3 * longest + 2 * kChunk : 0;
    if (lease) lease->Take(lexer);
    Json root;
    CountingBuilder builder(root, JsonTreeAllowance(text.size()), lease);
    bool ok = Json::sax_parse(text.begin(), text.end(), &builder);
    if (lease) lease->Give(lexer);
    builder.Check();
    if (!ok) throw RequestError(400, "Тело запроса не является JSON");
    return root;
}

bool ParseForm(std::string_view text, std::map<std::string, std::string>& fields) {
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('&', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view pair = text.substr(pos, end - pos);
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            std::string key, value;
            if (!FormDecode(pair.substr(0, eq), key)) return false;
            if (eq != std::string_view::npos && !FormDecode(pair.substr(eq + 1), value)) return false;
            fields.emplace(std::move(key), std::move(value));
        }
        pos = end + 1;
    }
    return true;
}

std::string HeaderParam(const std::string& line, const std::string& key) {
    std::string lower = Lower(line);
    size_t pos = 0;
    while ((pos = lower.find(key + "=", pos)) != std::string::npos) {
        bool boundary = pos == 0 || lower[pos - 1] == ';' || lower[pos - 1] == ' ' || lower[pos - 1] == '\t';
        size_t start = pos + key.size() + 1;
        if (!boundary) {
            pos = start;
            continue;
        }
        if (start < line.size() && line[start] == '"') {
            size_t end = line.find('"', start + 1);
            return end == std::string::npos ? std::string() : line.substr(start + 1, end - start - 1);
        }
        size_t end = line.find(';', start);
        return Trim(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    }
    return {};
}

std::optional<FilePart> ParseMultipart(std::string_view body, const std::string& boundary) {
    const std::string delimiter = "--" + boundary;
    const std::string nextDelimiter = "\r\n" + delimiter;
    size_t pos = body.find(delimiter);
    while (pos != std::string_view::npos) {
        size_t lineEnd = body.find("\r\n", pos);
        if (lineEnd == std::string_view::npos || body.substr(pos + delimiter.size(), 2) == "--") return std::nullopt;
        size_t headersEnd = body.find("\r\n\r\n", lineEnd);
        if (headersEnd == std::string_view::npos) return std::nullopt;
        std::string headers(body.substr(lineEnd + 2, headersEnd - lineEnd - 2));
        size_t dataStart = headersEnd + 4;
        size_t next = body.find(nextDelimiter, dataStart);
        if (next == std::string_view::npos) return std::nullopt;
        std::string fileName;
        size_t h = 0;
        while (h <= headers.size()) {
            size_t e = headers.find("\r\n", h);
            std::string line = headers.substr(h, e == std::string::npos ? std::string::npos : e - h);
            if (Lower(line).rfind("content-disposition:", 0) == 0) fileName = HeaderParam(line, "filename");
            if (e == std::string::npos) break;
            h = e + 2;
        }
        if (!fileName.empty()) return FilePart{fileName, body.substr(dataStart, next - dataStart)};
        pos = next + 2;
    }
    return std::nullopt;
}

}  // namespace cvp::standin
