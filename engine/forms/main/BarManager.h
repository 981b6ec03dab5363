#pragma once
// The bar model of the main window: items (buttons, check buttons, drop-down sub-items and
// containers that carry a control) with a name, caption, hint, command line (the description),
// category, tag (0 built into the window, 1 made by the user, 2 made by code) and images; the
// menus and tool bars link them. Every item is a QAction (a sub-item's action carries its QMenu,
// a container's is a QWidgetAction), so one item shows on any number of bars and menus, and
// freeing an item takes it off all of them.
#include <QIcon>
#include <QObject>
#include <QPoint>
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

// The image of a command line among the program's resources (":/commands/<NAME>.png"); a null
// icon when the program has none.
QIcon CommandResourceImage(const std::string& name);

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

// The tag of a bar: 0 built in (the default), 1 made by the user, 2 made by code.
int BarTag(const QToolBar* bar);
void SetBarTag(QToolBar* bar, int tag);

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

    // Where a bar goes: docked in a row of an area (0 the first) at a position along the row, or
    // floating with its top left corner at a screen point.
    struct TBarPlace {
        QToolBar* Bar = nullptr;
        bool Floating = false;
        Qt::ToolBarArea Area = Qt::TopToolBarArea;
        int Row = 0;
        int Along = 0;   // docked: the left (top in a side area) within the row
        QPoint TopLeft;  // floating
    };
    // The docked bars are laid out again: each area's rows in order, the bars of a row by their
    // position along it; a bar without a place keeps its row and position as they are now, and a
    // floating one without a place stays where it floats. Visibility is kept.
    void PlaceBars(const std::vector<TBarPlace>& places);
    // Floats the bar as a tool window at the screen point; it stays one of the window's bars, so
    // the user docks it again by dragging it onto an edge.
    void FloatBar(QToolBar* bar, const QPoint& topLeft);
    // The row of a docked bar in its area: how many distinct rows of shown docked bars lie before
    // its own (from their geometry).
    int BarRow(QToolBar* bar) const;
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

    // The two items change places in the manager's order.
    void ExchangeItems(TBarItem& a, TBarItem& b);
    // Every link to the old item, on bars and in drop-downs, goes to the other item instead.
    void ReplaceLinks(TBarItem& old, TBarItem& with);

    // --- customizing mode -------------------------------------------------------------------------
    // While on, clicks on bar buttons run nothing: a button of a user bar (tag 1) is dragged to
    // another place of its bar or onto another user bar, or off every bar, which takes it off the
    // bar it came from; the layout editor drags items onto the user bars (`StartDrag`).
    void SetCustomizing(bool value);
    bool Customizing() const { return FCustomizing; }
    // Puts the item onto the user bar at the position (before the button there, after it past its
    // middle, at the end elsewhere), taking it off the bar it came from; false for a bar that
    // takes no drops (a built-in one).
    bool DropItem(TBarItem& item, QToolBar* from, QToolBar* to, const QPoint& pos);
    // Takes the item off the bar (a button dragged off every bar).
    void Unlink(QToolBar* bar, TBarItem& item);
    // Drags the item (from a bar, or from elsewhere when from is null) until it is dropped.
    void StartDrag(TBarItem& item, QToolBar* from);
    // The drag's data type: the item's name and the source bar's name, one per line.
    static constexpr const char* DragMimeType = "application/x-cvp-bar-item";
    // Set by every change customizing makes; whoever saves the layout clears it.
    bool Modified = false;

private:
    TBarItem& Add(std::unique_ptr<TBarItem> item);
    void ApplyIcon(TBarItem& item);
    bool CustomizeEvent(QObject* watched, QEvent* event);
    class TCustomizeFilter;

    QMainWindow& FWindow;
    std::vector<std::unique_ptr<TBarItem>> FItems;
    std::vector<QToolBar*> FBars;
    std::vector<int> FRows;
    bool FLargeIcons = false;
    bool FCustomizing = false;
    std::unique_ptr<TCustomizeFilter> FFilter;
    // A press on a user bar's button that may become a drag.
    TBarItem* FPressItem = nullptr;
    QToolBar* FPressBar = nullptr;
    int FPressX = 0, FPressY = 0;
};

}  // namespace cvp
