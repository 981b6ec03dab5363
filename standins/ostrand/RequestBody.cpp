#include "standins/ostrand/RequestBody.h"

#include "standins/ostrand/Crypto.h"

namespace cvp::standin {

namespace {

// True when no array or object in the text lies deeper than limit levels; strings are skipped.
bool NestingWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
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

Json ParseJsonBody(std::string_view text, int maxDepth) {
    if (!NestingWithin(text, maxDepth))
        throw RequestError(400, "Вложенность JSON тела запроса глубже " + std::to_string(maxDepth) + " уровней");
    try {
        return Json::parse(text);
    } catch (const Json::parse_error&) {
        throw RequestError(400, "Тело запроса не является JSON");
    }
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

std::optional<FilePart> ParseMultipart(const std::string& body, const std::string& boundary) {
    const std::string delimiter = "--" + boundary;
    size_t pos = body.find(delimiter);
    while (pos != std::string::npos) {
        size_t lineEnd = body.find("\r\n", pos);
        if (lineEnd == std::string::npos || body.compare(pos + delimiter.size(), 2, "--") == 0) return std::nullopt;
        size_t headersEnd = body.find("\r\n\r\n", lineEnd);
        if (headersEnd == std::string::npos) return std::nullopt;
        std::string headers = body.substr(lineEnd + 2, headersEnd - lineEnd - 2);
        size_t dataStart = headersEnd + 4;
        size_t next = body.find("\r\n" + delimiter, dataStart);
        if (next == std::string::npos) return std::nullopt;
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
