/*
 * Turns JSON text into an ordered value and such a value back into text. For reading, nlohmann's
 * SAX parser sends events to a builder, which keeps a stack of open containers and passes a
 * finished value to the container around it, or to the caller's value once the stack is empty. For
 * writing, literals, integers and plain strings are appended directly, and other values go through
 * the library's dump().
 */
#include "infosystem/QsJson.h"

#include <charconv>
#include <utility>
#include <vector>

namespace cvp {

namespace {

// Builds a `TQsJson` from the parser's events. The members of an open object and the
// elements of an open array wait in a buffer of their nesting level, reused from one
// container to the next; a closed container is made at its final size and the waiting
// values are moved in. (Growing an ordered object member by member copies every member
// at each reallocation: its keys are const.)
class TOrderedBuilder {
public:
    using number_integer_t = TQsJson::number_integer_t;
    using number_unsigned_t = TQsJson::number_unsigned_t;
    using number_float_t = TQsJson::number_float_t;
    using string_t = TQsJson::string_t;
    using binary_t = TQsJson::binary_t;

    explicit TOrderedBuilder(TQsJson& root) : fRoot(root) {}

    bool null() { return Put(TQsJson(nullptr)); }
    bool boolean(bool value) { return Put(TQsJson(value)); }
    bool number_integer(number_integer_t value) { return Put(TQsJson(value)); }
    bool number_unsigned(number_unsigned_t value) { return Put(TQsJson(value)); }
    bool number_float(number_float_t value, const string_t&) { return Put(TQsJson(value)); }
    bool string(string_t& value) { return Put(TQsJson(value)); }
    bool binary(binary_t& value) { return Put(TQsJson(TQsJson::binary_t(value))); }

    // JSON text does not announce how many members follow, so the size argument is ignored.
    bool start_object(std::size_t) { return Open(true); }
    bool key(string_t& value) {
        // The null holds the place until the value arrives: Put fills the last member, so a key
        // must come before its value.
        fFrames[fDepth - 1].Members.emplace_back(value, TQsJson());
        return true;
    }
    bool end_object() {
        // The depth drops first, so that the closing Put reaches the parent, or the root at depth
        // 0. The reference stays valid because Put never adds a frame.
        TFrame& frame = fFrames[--fDepth];
        TQsJson object(TQsJson::value_t::object);
        auto& members = *object.get_ptr<TQsJson::object_t*>();
        members.reserve(frame.Members.size());
        for (auto& [name, value] : frame.Members) {
            // emplace_back does not look for equal names, hence this search: {"a":1,"b":2,"a":3}
            // becomes {"a":3,"b":2}. Its cost grows with the square of the member count.
            auto same = members.begin();
            while (same != members.end() && same->first != name) ++same;
            if (same == members.end())
                members.emplace_back(std::move(name), std::move(value));
            else
                same->second = std::move(value);  // a repeated member: the last value counts
        }
        // Drops the moved-from values but keeps the capacity for the next container at this level.
        frame.Members.clear();
        return Put(std::move(object));
    }

    bool start_array(std::size_t) { return Open(false); }
    bool end_array() {
        TFrame& frame = fFrames[--fDepth];
        TQsJson array(TQsJson::value_t::array);
        auto& elements = *array.get_ptr<TQsJson::array_t*>();
        elements.reserve(frame.Elements.size());
        for (auto& element : frame.Elements) elements.push_back(std::move(element));
        frame.Elements.clear();
        return Put(std::move(array));
    }

    // Returning false makes sax_parse report failure instead of throwing.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    struct TFrame {
        bool IsObject = false;
        std::vector<std::pair<std::string, TQsJson>> Members;
        std::vector<TQsJson> Elements;
    };

    bool Open(bool isObject) {
        // Frames are added but never removed: [[1],[2]] needs two, the second inner array reusing
        // the frame of the first. Adding one may move the others, so no TFrame reference may be
        // held across this call.
        if (fDepth == fFrames.size()) fFrames.emplace_back();
        fFrames[fDepth++].IsObject = isObject;
        return true;
    }

    bool Put(TQsJson&& value) {
        if (fDepth == 0) {
            fRoot = std::move(value);
            return true;
        }
        TFrame& frame = fFrames[fDepth - 1];
        if (frame.IsObject)
            frame.Members.back().second = std::move(value);
        else
            frame.Elements.push_back(std::move(value));
        return true;
    }

    TQsJson& fRoot;
    std::vector<TFrame> fFrames;
    // The number of open containers; frames from this index on are empty spares.
    std::size_t fDepth = 0;
};

// Valid UTF-8 (RFC 3629) without a character the serializer escapes: such a text is
// its own JSON form between quotes.
bool IsPlainJsonText(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    auto continuation = [&end](const unsigned char* q, int count) {
        // The length is tested before any byte is read; the check of p[1] below relies on this
        // call coming first.
        if (end - q < count) return false;
        for (int i = 0; i < count; ++i)
            if ((q[i] & 0xC0) != 0x80) return false;
        return true;
    };
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            if (c < 0x20 || c == '"' || c == '\\') return false;
            ++p;
            continue;
        }
        int count = 0;
        // Narrowed for four lead bytes: after E0 and F0 to refuse overlong forms, after ED
        // surrogates (ED A0 80 would be U+D800), after F4 values above U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            count = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            count = 2;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            count = 3;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (!continuation(p + 1, count) || p[1] < low || p[1] > high) return false;
        p += count + 1;
    }
    return true;
}

template <class TInt>
void AppendInteger(TInt value, std::string& out) {
    // The longest 64-bit integer takes 20 characters, sign included, so to_chars cannot run out of
    // room.
    char digits[24];
    auto res = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, res.ptr);
}

}  // namespace

void QsJsonDump(const TQsJson& value, std::string& out) {
    switch (value.type()) {
        case TQsJson::value_t::null: out += "null"; return;
        case TQsJson::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
        case TQsJson::value_t::number_integer: AppendInteger(value.get<TQsJson::number_integer_t>(), out); return;
        case TQsJson::value_t::number_unsigned: AppendInteger(value.get<TQsJson::number_unsigned_t>(), out); return;
        case TQsJson::value_t::string: {
            const std::string& text = value.get_ref<const std::string&>();
            if (IsPlainJsonText(text)) {
                out += '"';
                out += text;
                out += '"';
                return;
            }
            // Text that needs escaping goes to dump() below, which throws on invalid UTF-8; `out`
            // is then still unchanged.
            break;
        }
        default: break;
    }
    out += value.dump();
}

bool QsParseJson(std::string_view text, TQsJson& out) {
    out = nullptr;
    TOrderedBuilder builder(out);
    // The final false turns off the check for the end of input: `{"a":1} x` gives the object.
    if (TQsJson::sax_parse(text.begin(), text.end(), &builder, TQsJson::input_format_t::json, false)) return true;
    out = nullptr;
    return false;
}

}  // namespace cvp
