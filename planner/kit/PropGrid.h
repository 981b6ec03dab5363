#pragma once
// `TPropGrid`: the property grid of the kit. It holds levels, one shown at a time under its caption; a
// level lists rows (a caption each, in the header style) and under each row a detail table of values
// with captioned columns, or the text "No GridView for display" when the row has no view. Edits of a
// detail table are reported with the row and the cell. `TPropGridView` is a view to show a row's
// values in; the editor binds views to rows.
#include <QColor>
#include <QFont>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace cvp {

struct TGridStyle {
    QColor Color{44, 46, 59};
    QColor TextColor{255, 255, 255};
    QFont Font;
};

// The kind of view a row's values are shown in (its options are copied to each row's table).
class TPropGridView {
public:
    bool Editable = true;
    int MinimumColumnWidth = 60;
};

class TPropGrid;

class TPropGridLevel {
public:
    const void* Tag = nullptr;  // what the level was built for
    QString Caption;
    int RowCount() const;
    QString RowText(int row) const;
    bool RowExpanded(int row) const;
    // The detail table of a row, null when the row shows "No GridView for display".
    QTableWidget* Detail(int row) const;
    QString DetailEmptyText(int row) const;
    QTreeWidget* Tree() const { return FTree; }

private:
    friend class TPropGrid;
    QTreeWidget* FTree = nullptr;
};

class TPropGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kNoView = "No GridView for display";

    explicit TPropGrid(QWidget* parent = nullptr);
    ~TPropGrid() override;

    // The object shown (not owned) and its type.
    const void* TagObject() const { return FTagObject; }
    void SetTagObject(void* object) { FTagObject = object; }
    void* TagObjectMutable() const { return FTagObject; }

    void ClearLevels();
    TPropGridLevel* FindLevel(const void* tag) const;
    TPropGridLevel& AddLevel(const void* tag);
    // Makes the level the only visible one.
    void ShowLevel(TPropGridLevel& level);
    TPropGridLevel* ActiveLevel() const { return FActive; }
    int LevelCount() const { return static_cast<int>(FLevels.size()); }
    QString Caption() const;
    void SetCaption(const QString& caption);

    // Fills a level's rows: row captions, which rows start expanded, and per row its view (or null),
    // column captions and values. Changes are not reported while filling.
    struct TRowData {
        QString Caption;
        bool Expanded = true;
        const TPropGridView* View = nullptr;
        std::vector<QString> ColumnCaptions;
        std::vector<std::vector<QVariant>> Values;
    };
    void FillLevel(TPropGridLevel& level, const std::vector<TRowData>& rows, const TGridStyle& headerStyle);

    // A value of a detail table changed: (level, master row, record, column, value).
    std::function<void(TPropGridLevel&, int row, int record, int column, const QVariant& value)> OnValueChanged;

private:
    std::vector<std::unique_ptr<TPropGridLevel>> FLevels;
    TPropGridLevel* FActive = nullptr;
    QLabel* FCaption = nullptr;
    QStackedWidget* FStack = nullptr;
    void* FTagObject = nullptr;
};

}  // namespace cvp
