/*
 * Turns a list of strings into one text and back, so that splitting what was joined gives the same
 * list. Joining quotes just the items that need it; splitting walks the text once with a single
 * index, taking a quoted or a bare item at each turn and then stepping over one delimiter. The two
 * share no state, but both must be given the same delimiter.
 */
#include "engine/app/application/StringListText.h"

namespace cvp {

std::string JoinDelimited(const std::vector<std::string>& items, char delimiter) {
    // An empty list joins to empty text, so a lone empty item needs a form of its own.
    if (items.size() == 1 && items[0].empty()) return "\"\"";
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += delimiter;
        const std::string& s = items[i];
        if (s.find(delimiter) == std::string::npos && s.find('"') == std::string::npos) {
            out += s;
            continue;
        }
        out += '"';
        for (char c : s) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return out;
}

std::vector<std::string> SplitDelimited(std::string_view text, char delimiter) {
    std::vector<std::string> items;
    if (text.empty()) return items;
    std::size_t i = 0;
    while (true) {
        std::string item;
        if (i < text.size() && text[i] == '"') {
            ++i;
            while (i < text.size()) {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // Text after the closing quote up to the delimiter belongs to the item.
            while (i < text.size() && text[i] != delimiter) item += text[i++];
        } else {
            while (i < text.size() && text[i] != delimiter) item += text[i++];
        }
        items.push_back(std::move(item));
        if (i >= text.size()) break;
        ++i;  // the delimiter
        // A delimiter at the very end announces one more, empty item: "a|" gives "a" and "".
        if (i == text.size()) {
            items.emplace_back();
            break;
        }
    }
    return items;
}

}  // namespace cvp
