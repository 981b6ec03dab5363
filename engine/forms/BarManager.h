#pragma once
// The bar model of the main window: items (buttons, check buttons, drop-down sub-items and
// containers that carry a control) with a name, caption, hint, command line (the description),
// category, tag (0 built into the window, 1 made by the user, 2 made by code) and images; the
// menus and tool bars link them. Every item is a QAction (a sub-item's action carries its QMenu,
// a container's is a QWidgetAction), so one item shows on any number of bars and menus, and
// freeing an item takes it off all of them.
#include <QIcon>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMainWindow;
class QToolBar;
class QWidget;

namespace cvp {

enum class TBarItemKind : std::uint8_t { Button, CheckButton, SubItem, Container };

class TBarItem {
public:
    std::string Name;
    std::string Caption;
    std::string Hint;
    std::string Description;  // the command line
    std::string Category;
    int Tag = 0;
    TBarItemKind Kind = TBarItemKind::Button;
    QIcon Glyph, LargeGlyph;
    QAction* Action = nullptr;  // owned by the bar manager's window
    QMenu* Menu = nullptr;      // a sub-item's drop-down
    // The click of this item; unset: the manager's default click.
    std::function<void(TBarItem&)> OnClick;

    void SetCaption(const std::string& caption);
    void SetEnabled(bool value);
    bool Enabled() const;
    void SetVisible(bool value);
    bool Visible() const;
    void SetDown(bool value);
    bool Down() const;
};

class TBarManager {
public:
    // Items and bars belong to the window.
    explicit TBarManager(QMainWindow& window);
    ~TBarManager();
    TBarManager(const TBarManager&) = delete;
    TBarManager& operator=(const TBarManager&) = delete;

    TBarItem& AddButton(const std::string& name, const std::string& caption, const std::string& description,
                        const std::string& category, int tag = 0);
    TBarItem& AddCheckButton(const std::string& name, const std::string& caption, const std::string& description,
                             const std::string& category, int tag = 0);
    TBarItem& AddSubItem(const std::string& name, const std::string& caption, int tag = 2);
    TBarItem& AddContainer(const std::string& name, const std::string& caption, QWidget* control, int tag = 2);
    // Puts the item at the end of the sub-item's drop-down, below a separator when beginGroup.
    void Link(TBarItem& subItem, TBarItem& item, bool beginGroup = false);
    // A tool bar docked at the top in the row (rows are kept in order of their first bar).
    QToolBar* AddBar(const std::string& name, const std::string& caption, int row);
    void Link(QToolBar* bar, TBarItem& item, bool beginGroup = false);
    // Frees the item: it leaves every bar and menu.
    void DeleteItem(TBarItem* item);
    // Frees the bar (its items stay).
    void DeleteBar(QToolBar* bar);

    TBarItem* ItemByName(const std::string& name) const;
    TBarItem* ItemByCaption(const std::string& caption) const;
    TBarItem* ItemOf(const QAction* action) const;
    const std::vector<std::unique_ptr<TBarItem>>& Items() const { return FItems; }
    const std::vector<QToolBar*>& Bars() const { return FBars; }
    QToolBar* BarByName(const std::string& name) const;
    // A component name not yet used: base followed by the smallest free number from 1.
    std::string UniqueName(const std::string& base) const;

    // Large images on the tool bars (24 x 24 from the items' large glyphs) or small ones.
    void SetLargeIcons(bool value);
    bool LargeIcons() const { return FLargeIcons; }

    std::vector<std::string> Categories;
    // The default click of items without their own.
    std::function<void(TBarItem&)> OnItemClick;

    // The item's images, shown in the size the bars use.
    void SetGlyphs(TBarItem& item, QIcon glyph, QIcon largeGlyph);

private:
    TBarItem& Add(std::unique_ptr<TBarItem> item);
    void ApplyIcon(TBarItem& item);

    QMainWindow& FWindow;
    std::vector<std::unique_ptr<TBarItem>> FItems;
    std::vector<QToolBar*> FBars;
    std::vector<int> FRows;
    bool FLargeIcons = false;
};

}  // namespace cvp
