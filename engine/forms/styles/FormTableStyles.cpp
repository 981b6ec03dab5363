/*
 * Edits which cell style a table style uses for its four kinds of row. The kind, 0 to 3, ties
 * together a list, its button, a name in the settings and a setter; kind 0 is the default branch
 * of both switches. A choice goes from a list through CellStyleChosen into the selected style, and
 * ShowStyle carries the names back the other way. The lists hold names from the cell-style
 * collection, so a change there refills them and shows the form again.
 */
#include "engine/forms/styles/FormTableStyles.h"

#include "engine/annotation/StylesManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/forms/styles/StyleControls.h"
#include "infrastructure/uloc.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace cvp {

TTableStylesForm::TTableStylesForm(QWidget* parentForm)
    : TStylesForm(parentForm, {"TTableStylesForm", "Стили таблиц", &TAppFormEvents::OnChangeTableStylesList, "Стиль",
                               true, false, true, false}) {
    auto* lay = new QVBoxLayout(Editors());
    lay->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(QString::fromStdString(LocStrings().L(" Стили ячеек ")), Editors());
    auto* g = new QGridLayout(box);
    const char* captions[] = {"Наименование", "Заголовки", "Данные", "Итоговые"};
    for (int k = 0; k < 4; ++k) {
        RowStyleCB[k] = new QComboBox(box);
        RowStyleCB[k]->setMinimumWidth(140);
        CellsStylesDlgBtn[k] = new QPushButton("...", box);
        CellsStylesDlgBtn[k]->setFixedWidth(24);
        g->addWidget(TextLabel(box, captions[k]), k, 0);
        g->addWidget(RowStyleCB[k], k, 1);
        g->addWidget(CellsStylesDlgBtn[k], k, 2);
        // activated fires for the user's choice and not for setCurrentIndex, so showing a style
        // does not write it back. k is captured by value because the loop is over when the slot
        // runs.
        connect(RowStyleCB[k], &QComboBox::activated, this, [this, k](int i) { CellStyleChosen(k, i); });
        connect(CellsStylesDlgBtn[k], &QPushButton::clicked, this, [this, k] { CellStylesDlgClick(k); });
    }
    lay->addWidget(box);
    lay->addStretch();
    // The table-cell list changes refill the four lists.
    Events.OnChangeTableCellStylesList = [this] { FillCellStylesLists(); };
    resize(440, 180);
}

TNamedObjectsCollection* TTableStylesForm::Collection() const {
    TStylesManager* sm = StylesManager();
    return sm ? &sm->TableStyles : nullptr;
}

// A new style starts from the settings of the selected one, or from default settings when nothing
// is selected.
std::shared_ptr<TNamedObject> TTableStylesForm::MakeStyle(const std::string& Name) {
    const TTableSettings ts = Style() ? Style()->Settings() : TTableSettings{};
    return std::make_shared<TTableStyle>(Name, ts);
}

// Needs a selected style, as Style() is used here without a check; CellStylesDlgClick tests for
// one first.
const std::string& TTableStylesForm::Field(int kind) const {
    const TTableSettings& s = Style()->Settings();
    switch (kind) {
        case 1: return s.HeaderStyle;
        case 2: return s.DataStyle;
        case 3: return s.FooterStyle;
        default: return s.TitleStyle;
    }
}

void TTableStylesForm::FillCellStylesLists() {
    TStylesManager* sm = StylesManager();
    for (QComboBox* cb : RowStyleCB) FillStyleNames(*cb, sm ? &sm->TableCellStyles : nullptr, nullptr);
    UpdateForm();
}

void TTableStylesForm::ShowStyle() {
    for (int k = 0; k < 4; ++k) {
        const std::string& f = Field(k);
        const QSignalBlocker b(RowStyleCB[k]);
        // findText gives -1 for a name that is not in the list and max turns it into 0, so an
        // unknown name shows the first entry, just as an empty one does.
        RowStyleCB[k]->setCurrentIndex(std::max(f.empty() ? 0 : RowStyleCB[k]->findText(QString::fromStdString(f)), 0));
    }
}

void TTableStylesForm::CellStyleChosen(int kind, int entry) {
    if (!Style()) return;
    const std::string name = StyleNameAt(*RowStyleCB[kind], entry);
    switch (kind) {
        case 1: Style()->SetHeaderStyle(name); break;
        case 2: Style()->SetDataStyle(name); break;
        case 3: Style()->SetFooterStyle(name); break;
        default: Style()->SetTitleStyle(name); break;
    }
    Edited(RowStyleCB[kind]);
}

void TTableStylesForm::CellStylesDlgClick(int kind) {
    TStylesManager* sm = StylesManager();
    if (!sm || !Style()) return;
    sm->TableCellStyles.SetActive(Field(kind), true);
    ExecuteKeyIn("Dialog TableCellStyles");
}

}  // namespace cvp
