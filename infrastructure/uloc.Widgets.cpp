// The window half of uloc: property settings and texts applied to Qt widgets.
#include "infrastructure/uloc.h"

#include "platform/Format.h"
#include "platform/Utf8.h"

#include <QComboBox>
#include <QListWidget>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWidget>

#include <charconv>
#include <optional>

namespace cvp {

namespace {

// The class name as the translation file names it: without namespace qualifiers.
std::string FormClassName(const QObject* f) {
    std::string name = f->metaObject()->className();
    auto colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

bool IsNumber(const std::string& text) {
    double v;
    return TryStrToFloat(text, v);
}

std::string Std(const QString& s) { return s.toStdString(); }
QString Qt(const std::string& s) { return QString::fromStdString(s); }

// The Qt property that a property name reaches: itself, or the Qt name of a classic one.
int FindProperty(const QObject* target, const std::string& name) {
    const QMetaObject* mo = target->metaObject();
    int index = mo->indexOfProperty(name.c_str());
    if (index >= 0) return index;
    std::vector<const char*> aliases;
    if (utf8::SameText(name, "Caption"))
        aliases = {"text", "title", "windowTitle"};
    else if (utf8::SameText(name, "Hint"))
        aliases = {"toolTip"};
    else if (utf8::SameText(name, "Text"))
        aliases = {"text", "plainText"};
    for (const char* a : aliases)
        if ((index = mo->indexOfProperty(a)) >= 0) return index;
    return -1;
}

void ApplySetting(QWidget* f, const std::string& className, const std::string& key, const std::string& value) {
    auto dot = key.find('.');
    if (dot == std::string::npos) return;
    std::string component = key.substr(0, dot);
    std::string property = key.substr(dot + 1, 128);
    QObject* target = component == className ? static_cast<QObject*>(f) : f->findChild<QObject*>(Qt(component));
    if (!target) return;
    int index = FindProperty(target, property);
    if (index < 0) return;
    QMetaProperty p = target->metaObject()->property(index);
    if (p.metaType().id() == QMetaType::QString) {
        p.write(target, Qt(utf8::Trim(value)));
    } else if (p.metaType().id() == QMetaType::Int) {
        std::string v = utf8::Trim(value);
        int n = 0;
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        if (!v.empty() && ec == std::errc() && end == v.data() + v.size())
            p.write(target, n);  // a read-only property just refuses
    }
}

class TTexts {
public:
    explicit TTexts(const std::map<std::string, std::string>& dict) : FDict(dict) {}

    const std::string* Find(const std::string& text) const {
        auto it = FDict.find(EncodeLocText(text));
        return it == FDict.end() ? nullptr : &it->second;
    }

    // Each line that is not a number and has a translation replaces the first line equal to it.
    void Lines(std::vector<std::string>& lines) const {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string text = lines[i];
            const std::string* tr = IsNumber(text) ? nullptr : Find(text);
            if (!tr) continue;
            for (auto& l : lines)
                if (l == text) {
                    l = *tr;
                    break;
                }
        }
    }

    // Trimmed; translated when not empty and not a number; nullopt when nothing changes.
    std::optional<std::string> Item(const std::string& raw) const {
        std::string t = utf8::Trim(raw);
        if (t.empty() || IsNumber(t)) return std::nullopt;
        const std::string* tr = Find(t);
        return tr ? std::optional<std::string>(*tr) : std::nullopt;
    }

private:
    const std::map<std::string, std::string>& FDict;
};

std::vector<std::string> SplitLines(const QString& text) {
    std::vector<std::string> out;
    for (const QString& l : text.split(QLatin1Char('\n'))) out.push_back(Std(l));
    return out;
}

QString JoinLines(const std::vector<std::string>& lines) {
    QStringList l;
    for (const auto& s : lines) l << Qt(s);
    return l.join(QLatin1Char('\n'));
}

void TranslateWidget(QWidget* w, const TTexts& texts) {
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
        auto lines = SplitLines(memo->toPlainText());
        texts.Lines(lines);
        memo->setPlainText(JoinLines(lines));
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        auto lines = SplitLines(rich->toPlainText());
        texts.Lines(lines);
        rich->setPlainText(JoinLines(lines));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        std::vector<std::string> items;
        for (int i = 0; i < combo->count(); ++i) items.push_back(Std(combo->itemText(i)));
        texts.Lines(items);
        for (int i = 0; i < combo->count(); ++i) combo->setItemText(i, Qt(items[i]));
    } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        QTreeWidgetItem* header = tree->headerItem();
        for (int c = 0; c < tree->columnCount(); ++c)
            if (const std::string* tr = texts.Find(Std(header->text(c)))) header->setText(c, Qt(*tr));
        for (int n = 0; n < tree->topLevelItemCount(); ++n) {
            QTreeWidgetItem* node = tree->topLevelItem(n);
            for (int c = 0; c < tree->columnCount(); ++c)
                if (auto tr = texts.Item(Std(node->text(c)))) node->setText(c, Qt(*tr));
        }
    } else if (auto* group = qobject_cast<QListWidget*>(w)) {
        // The Qt form of a check or radio group: a list of items.
        for (int i = 0; i < group->count(); ++i)
            if (auto tr = texts.Item(Std(group->item(i)->text()))) group->item(i)->setText(Qt(*tr));
    }
}

}  // namespace

std::string TLocStrings::L(const QObject* f, std::string_view s) { return f ? L(FormClassName(f), s) : L(s); }

void TLocStrings::LocalizeForm(QWidget* f) {
    if (!f) return;
    std::string className = FormClassName(f);
    // Settings of distinct keys touch distinct properties, so their order does not matter.
    for (const auto& [key, value] : compdict(className)) ApplySetting(f, className, key, value);
    TTexts texts(strdict(className));
    TranslateWidget(f, texts);
    for (QWidget* w : f->findChildren<QWidget*>()) TranslateWidget(w, texts);
}

}  // namespace cvp
