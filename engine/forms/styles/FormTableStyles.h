// The table styles window: the cell styles of the title, header, data and footer rows, each with
// a "..." that opens the table-cell styles window on that cell style.
#pragma once

#include "engine/annotation/TableCellStyle.h"
#include "engine/forms/styles/FormStylesBase.h"

#include <array>

class QComboBox;
class QPushButton;

namespace cvp {

class TTableStylesForm : public TStylesForm {
public:
    explicit TTableStylesForm(QWidget* parentForm = nullptr);
    TTableStyle* Style() const { return static_cast<TTableStyle*>(FSelectedStyle.get()); }

    void FillCellStylesLists();
    // Row kind 0 title, 1 headers, 2 data, 3 footers.
    void CellStyleChosen(int kind, int entry);
    void CellStylesDlgClick(int kind);

    std::array<QComboBox*, 4> RowStyleCB{};
    std::array<QPushButton*, 4> CellsStylesDlgBtn{};

protected:
    TNamedObjectsCollection* Collection() const override;
    std::shared_ptr<TNamedObject> MakeStyle(const std::string& Name) override;
    void ShowStyle() override;
    void ListFilled() override { FillCellStylesLists(); }

private:
    const std::string& Field(int kind) const;
};

}  // namespace cvp
