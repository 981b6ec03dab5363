/*
 * Edits the selected text style through two routes. Most editors go through Forward, which applies
 * a change to FFields, shows the fields again and then reports the edit, because one change can
 * alter other values or what is enabled. Font name, underline and alignment are written straight
 * to the style. In the other direction ShowStyle loads the style into FFields and the editors, and
 * ends in ShowFields, which both routes of display share. Signals of the spin boxes and the font
 * list are blocked while they are filled, so that showing a value is not taken for an edit.
 */
#include "engine/forms/styles/FormTextStyles.h"

#include "engine/annotation/StylesManager.h"
#include "engine/forms/styles/StyleControls.h"
#include "infrastructure/uloc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>

namespace cvp {

namespace {

// The least height, width and slant the spin boxes take.
constexpr double kLeastValue = 1e-5;

}  // namespace

TTextStylesForm::TTextStylesForm(QWidget* parentForm)
    : TStylesForm(parentForm, {"TTextStylesForm", "Стили текста", &TAppFormEvents::OnChangeTextStylesList, "Стиль",
                               true, true, false, false}) {
    QWidget* page = Editors();
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);

    auto* font = new QGroupBox(QString::fromStdString(LocStrings().L(" Параметры шрифта ")), page);
    auto* fg = new QGridLayout(font);
    FontNameCB = new QFontComboBox(font);
    FontNameCB->setFontFilters(QFontComboBox::ScalableFonts);
    SpinHeight = RealSpin(font, kLeastValue);
    SpinWidth = RealSpin(font, kLeastValue);
    LockBtn2 = new QPushButton("=", font);
    LockBtn2->setCheckable(true);
    LockBtn2->setFixedWidth(22);
    LockBtn2->setStyleSheet("QPushButton { color: red; font-weight: bold; }");
    chbxBold = new QCheckBox(QString::fromStdString(LocStrings().L("Полужирный")), font);
    chbxItalic = new QCheckBox(QString::fromStdString(LocStrings().L("Курсив")), font);
    SpinSlantAngle = RealSpin(font, kLeastValue, 89, 1);
    chbxUnderline = new QCheckBox(QString::fromStdString(LocStrings().L("Подчеркивание")), font);
    fg->addWidget(TextLabel(font, "Имя:"), 0, 0);
    fg->addWidget(FontNameCB, 0, 1, 1, 3);
    fg->addWidget(TextLabel(font, "Высота символов"), 1, 0);
    fg->addWidget(SpinHeight, 1, 1);
    fg->addWidget(LockBtn2, 1, 2, 2, 1);
    fg->addWidget(TextLabel(font, "Ширина символов"), 2, 0);
    fg->addWidget(SpinWidth, 2, 1);
    fg->addWidget(chbxBold, 3, 0);
    fg->addWidget(chbxItalic, 4, 0);
    fg->addWidget(SpinSlantAngle, 4, 1);
    fg->addWidget(TextLabel(font, "°"), 4, 2);
    fg->addWidget(chbxUnderline, 5, 0);
    grid->addWidget(font, 0, 0, 1, 2);

    auto* spaces = new QGroupBox(QString::fromStdString(LocStrings().L(" Интервалы ")), page);
    auto* sg = new QGridLayout(spaces);
    SpinIntercharSpace = RealSpin(spaces, 0);
    SpinLineSpace = RealSpin(spaces, 0);
    sg->addWidget(TextLabel(spaces, "Межсимвольный"), 0, 0);
    sg->addWidget(SpinIntercharSpace, 0, 1);
    sg->addWidget(TextLabel(spaces, "Межстрочный"), 1, 0);
    sg->addWidget(SpinLineSpace, 1, 1);
    grid->addWidget(spaces, 1, 0, 1, 2);

    // The position in this list is cast to TAlignment and back, so the entries must stay in the
    // order of that enumeration: the fifth entry, for example, is stored as the value 4.
    AlignmentCB = FixedList(page, {"слева внизу", "слева по центру", "слева вверху", "внизу по центру", "центр центр",
                                   "вверху по центру", "справа внизу", "справа по центру", "справа вверху"});
    chbxColor = new QCheckBox(QString::fromStdString(LocStrings().L("Цвет")), page);
    ColorCB = new TColorField(page);
    // As with the alignments, the entry's index is the TFillType value; inserting or moving an
    // entry would change what a choice stores.
    FillTypeCB = FixedList(page, {"без заливки", "сплошная", "сплошная с контуром"});
    FillColorCCB = new TColorField(page);
    grid->addWidget(TextLabel(page, "Выравнивание"), 2, 0);
    grid->addWidget(AlignmentCB, 2, 1);
    grid->addWidget(chbxColor, 3, 0);
    grid->addWidget(ColorCB, 3, 1);
    grid->addWidget(TextLabel(page, "Тип заливки"), 4, 0);
    grid->addWidget(FillTypeCB, 4, 1);
    grid->addWidget(TextLabel(page, "Цвет заливки"), 5, 0);
    grid->addWidget(FillColorCCB, 5, 1);
    grid->setRowStretch(6, 1);

    connect(FontNameCB, &QFontComboBox::currentFontChanged, this,
            [this](const QFont& f) { FontNameChanged(f.family().toStdString()); });
    connect(SpinHeight, &QDoubleSpinBox::valueChanged, this, [this](double v) { HeightChanged(v); });
    connect(SpinWidth, &QDoubleSpinBox::valueChanged, this, [this](double v) { WidthChanged(v); });
    connect(LockBtn2, &QPushButton::toggled, this, [this](bool d) { LockToggled(d); });
    // Builds a slot from a setter of TTextStyleFields. The inner lambda takes auto, so the same
    // helper serves toggled(bool) and valueChanged(double): checking the bold box calls
    // SetBold(true) inside Forward. The member pointer is captured by value and stays valid after
    // the constructor returns.
    const auto forward = [this](auto edit) {
        return [this, edit](auto value) { Forward([&](TTextStyleFields& f) { (f.*edit)(value); }); };
    };
    connect(chbxBold, &QCheckBox::toggled, this, forward(&TTextStyleFields::SetBold));
    connect(chbxItalic, &QCheckBox::toggled, this, forward(&TTextStyleFields::SetItalic));
    connect(SpinSlantAngle, &QDoubleSpinBox::valueChanged, this, forward(&TTextStyleFields::SetSlantAngle));
    // Underline is not held in FFields, so this slot writes to the style itself and must test for
    // one; without a style the click changes the box alone.
    connect(chbxUnderline, &QCheckBox::toggled, this, [this](bool on) {
        if (!Style()) return;
        Style()->SetUnderline(on);
        Edited(this);
    });
    connect(SpinIntercharSpace, &QDoubleSpinBox::valueChanged, this, forward(&TTextStyleFields::SetInterCharSpace));
    connect(SpinLineSpace, &QDoubleSpinBox::valueChanged, this, forward(&TTextStyleFields::SetLineSpace));
    connect(AlignmentCB, &QComboBox::activated, this, [this](int i) {
        if (!Style()) return;
        Style()->SetAlignment(static_cast<TAlignment>(i));
        Edited(this);
    });
    connect(chbxColor, &QCheckBox::toggled, this, [this](bool on) { ColorChecked(on); });
    connect(FillTypeCB, &QComboBox::activated, this, [this](int i) { FillTypeChosen(i); });
    // The colour fields report a choice through a callback and not a Qt signal; the argument is
    // the colour index passed on to FFields.
    ColorCB->Picked = [this](int i) { TextColorPicked(i); };
    FillColorCCB->Picked = [this](int i) { FillColorPicked(i); };
    resize(520, 400);
}

TNamedObjectsCollection* TTextStylesForm::Collection() const {
    TStylesManager* sm = StylesManager();
    return sm ? &sm->TextStyles : nullptr;
}

// A new style copies the settings of the selected one, so it starts out looking the same; with
// nothing selected it takes the defaults of TTxtStyle.
std::shared_ptr<TNamedObject> TTextStylesForm::MakeStyle(const std::string& Name) {
    const TFontSettings fs = Style() ? Style()->Settings() : TTxtStyle::DefaultSettings();
    return std::make_shared<TTxtStyle>(Name, fs);
}

void TTextStylesForm::ChangeStyle() {
    TNamedObjectsCollection* c = Collection();
    if (!c) return;
    FSelectedStyle = c->ActiveObject();
    // Without OnEdit: a command calls this while it makes a style active.
    const auto onEdit = std::move(OnEdit);
    // A moved-from callback is not guaranteed to be empty, so it is cleared explicitly before
    // UpdateForm runs. The saved one must be put back afterwards, or later edits would no longer
    // be reported.
    OnEdit = nullptr;
    UpdateForm();
    OnEdit = onEdit;
}

TTextStyleFields& TTextStylesForm::Fields() {
    // The selected style may have changed since it was last shown.
    FFields.SetStyle(Style());
    return FFields;
}

// Needs a selected style, which is dereferenced at once. FFields is loaded first because the
// colour, the fill type and everything in ShowFields are read from it and not from the style.
void TTextStylesForm::ShowStyle() {
    TTxtStyle& s = *Style();
    FFields.Show(&s);
    const QSignalBlocker b1(FontNameCB), b2(SpinSlantAngle), b3(SpinLineSpace), b4(SpinIntercharSpace);
    FontNameCB->setCurrentFont(QFont(QString::fromStdString(s.FontName())));
    // Exactly 700 counts as bold: a style with weight 600 shows an unchecked box.
    chbxBold->setChecked(s.Weight() == 700);
    chbxItalic->setChecked(s.Italic() == 1);
    chbxUnderline->setChecked(s.Underline());
    SpinLineSpace->setValue(s.LineSpace());
    SpinIntercharSpace->setValue(s.InterCharSpace());
    SpinSlantAngle->setValue(s.SlantAngle());
    AlignmentCB->setCurrentIndex(static_cast<int>(s.Alignment()));
    chbxColor->setChecked(s.FixedColor());
    ColorCB->SetTable(ColorTable());
    FillColorCCB->SetTable(ColorTable());
    ColorCB->SetIndex(FFields.TextColor());
    FillTypeCB->setCurrentIndex(static_cast<int>(FFields.FillType()));
    ShowFields();
}

// Brings the editors that depend on other fields up to date. The enabled states are set even
// without a style, before the early return, while height, width and fill colour need one.
void TTextStylesForm::ShowFields() {
    SpinSlantAngle->setEnabled(FFields.SlantEnabled());
    ColorCB->setEnabled(FFields.ColorEnabled());
    FillTypeCB->setEnabled(FFields.FillTypeEnabled());
    FillColorCCB->setEnabled(FFields.FillColorEnabled());
    // Without a style the editors keep the values they show.
    if (!FFields.Style()) return;
    // Height and width are set together since the lock can make one follow the other. Unblocked,
    // setValue would call HeightChanged or WidthChanged, which come back here through Forward in
    // the middle of the update.
    const QSignalBlocker b1(SpinHeight), b2(SpinWidth);
    SpinHeight->setValue(FFields.Height());
    SpinWidth->setValue(FFields.Width());
    FillColorCCB->SetIndex(FFields.FillColor());
}

// The face goes straight to the style, so there is no need for ShowFields. The Updating test keeps
// a refill from being stored as an edit.
void TTextStylesForm::FontNameChanged(const std::string& face) {
    if (!Style() || Updating) return;
    Style()->SetFontName(face);
    Edited(this);
}

// The common path of a field edit. The edit is applied even without a style, and FFields then
// holds a null style; ShowFields still refreshes the enabled states, but Edited is not called.
// ShowFields comes before Edited so that whoever is told of the edit finds the editors already
// matching the fields.
void TTextStylesForm::Forward(const std::function<void(TTextStyleFields&)>& edit) {
    edit(Fields());
    ShowFields();
    if (Style()) Edited(this);
}

void TTextStylesForm::HeightChanged(double v) {
    Forward([v](TTextStyleFields& f) { f.SetHeight(v); });
}

void TTextStylesForm::WidthChanged(double v) {
    Forward([v](TTextStyleFields& f) { f.SetWidth(v); });
}

// Unlike Forward, this reports an edit only when Lock returns true; a toggle that stores nothing
// still refreshes the editors.
void TTextStylesForm::LockToggled(bool down) {
    const bool stored = Fields().Lock(down);
    ShowFields();
    if (stored) Edited(this);
}

void TTextStylesForm::ColorChecked(bool on) {
    // A refill shows the colour editors after the box.
    if (Updating) return;
    Forward([on](TTextStyleFields& f) { f.SetFixedColor(on); });
}

// Choosing a fill type may enable or disable the fill colour, which the ShowFields call inside
// Forward makes visible.
void TTextStylesForm::FillTypeChosen(int index) {
    Forward([index](TTextStyleFields& f) { f.ChooseFillType(static_cast<TFillType>(index)); });
}

void TTextStylesForm::TextColorPicked(int index) {
    Forward([index](TTextStyleFields& f) { f.PickTextColor(index); });
}

void TTextStylesForm::FillColorPicked(int index) {
    Forward([index](TTextStyleFields& f) { f.PickFillColor(index); });
}

}  // namespace cvp
