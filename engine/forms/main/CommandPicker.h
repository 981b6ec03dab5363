#pragma once
// The command picker: a popup panel that composes a command line from a registered command key
// and up to two levels of its parameter values, for a command field (the key-in line's browser,
// the shortcut and layout windows). The commands of a category are listed by description; the
// focused command's first parameter values fill the first list, and with a second parameter
// definition the second list beside it, each half the width. Focusing a row writes the command
// line (key, then the chosen values, blank-separated) through OnText; a double click closes the
// popup through OnClose.
//
// Two forms: with its own category combo ("Все" first), or led by a category list of the owning
// window (`ShowCategory`). Opening on a command line that parses focuses its command and values.
#include <QFrame>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace cvp {

class TCommandDef;
class TCommandManager;

class TCommandPicker final : public QFrame {
public:
    // withCategoryCombo: the combo form; caseBlind: keys and values of the opened line match
    // without regard to case.
    TCommandPicker(TCommandManager& commands, bool withCategoryCombo, bool caseBlind, QWidget* parent = nullptr);

    // The combo's entries after "Все" (the combo form; by default the command manager's
    // categories, sorted).
    void SetCategories(std::vector<std::string> categories);
    // Prepares the panel for the command field's text: parsed, its category listed and its command
    // and values focused; otherwise all commands ("Все") with none focused. In the list form the
    // category is the owning window's unless the text names a command.
    void Open(const std::string& text, const std::string& listCategory = {});
    // The rows of the category ("Все" or empty: every command), in registration order before sorting.
    void ListCommands(const std::string& category);

    // The rows as shown (descriptions) and the focused key.
    std::vector<std::string> CommandRows() const;
    std::vector<std::string> ParamRows(int level) const;
    bool ParamListShown(int level) const;
    std::string FocusedKey() const;
    std::string Category() const;
    // Focuses a row by its description (commands) or its shown text (parameters); false when none.
    bool FocusCommand(const std::string& description);
    bool FocusParam(int level, const std::string& shown);
    // A double click in a list.
    void DoubleClick();

    std::function<void(const std::string& text)> OnText;
    std::function<void()> OnClose;

    QComboBox* cbCategory = nullptr;  // null in the list form
    QTreeWidget* tlCommands = nullptr;
    QTreeWidget* tlParams1 = nullptr;
    QTreeWidget* tlParams2 = nullptr;
    QSplitter* splParams = nullptr;
    QLabel* CommandCaption = nullptr;
    QLabel* lblParamDescription = nullptr;

private:
    TCommandDef* FocusedDef() const;
    void CommandFocused();
    void Param1Focused();
    void Param2Focused();
    void ClearParams();
    void FillParams(QTreeWidget* list, const TCommandDef& def, std::size_t level);
    void MatchParams();
    bool Same(const std::string& a, const std::string& b) const;
    void SetText(const std::string& text);

    TCommandManager& FCommands;
    bool FCaseBlind;
    bool FFilling = false;
    std::string FKey, FCategory;
    std::vector<std::string> FParams;
};

}  // namespace cvp
