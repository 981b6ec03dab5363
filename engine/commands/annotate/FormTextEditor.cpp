/*
 * Builds the text editor window and carries a text's look between three places: the controls, the
 * active text style and the text being edited. UpdateStylesList fills the controls from the active
 * style. ApplyToStyle goes the other way, writing the controls into that style and into the text
 * held in te, and then reports through OnEdit. Both hold LockChangeEvents meanwhile, so that
 * filling a field does not count as the user typing. UpdateForm loads a text, ApplyToElement
 * writes the result into one and Released lets go of it. The last part finds the window a place
 * beside the view it edits.
 */
#include "engine/commands/annotate/FormTextEditor.h"

#include "engine/annotation/CalloutStyle.h"
#include "engine/annotation/DimensionStyle.h"
#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/PLDimension.h"
#include "engine/annotation/PLText.h"
#include "engine/annotation/PLTextNode.h"
#include "engine/annotation/StylesManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/PLListener.h"
#include "engine/cells/PLTable.h"
#include "engine/cells/PLTableCell.h"
#include "engine/forms/styles/StyleControls.h"
#include "infrastructure/uloc.h"
#include "infrastructure/QtText.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace cvp {

namespace {

// The smallest text height and width the fields accept.
constexpr double SizeFloor = 1e-5;

QString L(const char* s) { return Q(LocStrings().L(s)); }

// The picture of an alignment: a 3 x 3 grid of dots with the aligned one drawn large.
QPixmap AlignmentPicture(int alignment) {
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    // An alignment is column * 3 + height, with columns from the left and heights from the bottom.
    // Pixmap rows run downwards, hence the flip: alignment 5 gives column 1 and row 0, the top
    // centre dot.
    const int column = alignment / 3, row = 2 - alignment % 3;  // 0 bottom .. 2 top
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            const bool on = c == column && r == row;
            p.setBrush(on ? QColor(200, 0, 0) : QColor(128, 128, 128));
            const int size = on ? 6 : 2;
            // Dot centres lie at 3, 9 and 15 in the 18-pixel picture, and half the size is
            // subtracted to centre the square on them.
            p.drawRect(3 + c * 6 - size / 2, 3 + r * 6 - size / 2, size, size);
        }
    return pm;
}

// Indexed by alignment, so the order must stay column by column, bottom to top: entry 7 is 2 * 3 +
// 1, right column, middle height.
const char* const AlignmentHints[9] = {"слева внизу",     "слева по центру",  "слева вверху",
                                       "внизу по центру", "центр центр",      "вверху по центру",
                                       "справа внизу",    "справа по центру", "справа вверху"};

// The hint is looked up in the localized strings, while the caption is shown as it is passed.
QToolButton* ToolButton(QWidget* parent, const char* name, const QString& text, const char* hint, bool checkable) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(L(hint));
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    return b;
}

// Gives each line break as CR LF whichever way it came: a CR is dropped and an LF brings its own,
// so "a\nb" and "a\r\nb" both become "a\r\nb". SetEditorText does the reverse.
std::string JoinCrLf(const QString& text) {
    std::string s = text.toStdString(), out;
    for (char c : s) {
        if (c == '\n')
            out += "\r\n";
        else if (c != '\r')
            out += c;
    }
    return out;
}

}  // namespace

TFormTextDialog::TFormTextDialog(QWidget* parentForm) : TAppChildForm(parentForm) {
    setObjectName("FormTextDialog");
    setWindowTitle(L("Редактор текста"));
    resize(667, 494);
    setMinimumSize(675, 80);
    QFont arial("Arial");
    setFont(arial);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setFixedHeight(25);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(2);
    layout->addWidget(bar);

    TxtStyle = new QLabel(L("Стиль"), bar);
    cbxStyle = new QComboBox(bar);
    cbxStyle->setObjectName("cbxStyle");
    cbxStyle->setMinimumWidth(120);
    btnTxtStyles = ToolButton(bar, "btnTxtStyles", "...", "Стили текста", false);
    btnRemoveStyle = ToolButton(bar, "btnRemoveStyle", "<_>", "Убрать стиль", false);
    cbxTextFont = new QFontComboBox(bar);
    cbxTextFont->setObjectName("cbxTextFont");
    cbxTextFont->setFontFilters(QFontComboBox::ScalableFonts);
    cbxTextFont->setToolTip(L("Шрифт"));
    seHeight = RealSpin(bar, SizeFloor);
    seHeight->setObjectName("seHeight");
    seHeight->setToolTip(L("Высота символов"));
    // The starting values are set before the change signals are connected, so they reach no
    // handler.
    seHeight->setValue(16);
    btnEqual = ToolButton(bar, "btnEqual", "=", "Приравнять", true);
    btnEqual->setStyleSheet("QToolButton { color: red; font-weight: bold; }");
    seWidth = RealSpin(bar, SizeFloor);
    seWidth->setObjectName("seWidth");
    seWidth->setToolTip(L("Ширина символов"));
    seWidth->setValue(14);
    btnBold = ToolButton(bar, "btnBold", "B", "Полужирный", true);
    btnItalic = ToolButton(bar, "btnItalic", "I", "Курсив", true);
    btnUnderline = ToolButton(bar, "btnUnderline", "U", "Подчеркивание", true);
    {
        QFont f = btnBold->font();
        f.setBold(true);
        btnBold->setFont(f);
        f = btnItalic->font();
        f.setItalic(true);
        btnItalic->setFont(f);
        f = btnUnderline->font();
        f.setUnderline(true);
        btnUnderline->setFont(f);
    }
    icbJustification = ToolButton(bar, "icbJustification", "", "Выравнивание", false);
    ccbTextColor = new TColorField(bar);
    ccbTextColor->setObjectName("ccbTextColor");
    ccbTextColor->setToolTip(L("Цвет"));
    for (QWidget* w : std::initializer_list<QWidget*>{TxtStyle, cbxStyle, btnTxtStyles, btnRemoveStyle, cbxTextFont,
                                                      seHeight, btnEqual, seWidth, btnBold, btnItalic, btnUnderline,
                                                      icbJustification, ccbTextColor})
        row->addWidget(w);
    row->addStretch();

    reTextEditor = new QPlainTextEdit(this);
    reTextEditor->setObjectName("reTextEditor");
    reTextEditor->setFont(arial);
    reTextEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(reTextEditor, 1);
    // Says which typed characters the drawing cannot keep.
    lblCodePage = new QLabel(this);
    lblCodePage->setObjectName("lblCodePage");
    lblCodePage->setWordWrap(true);
    lblCodePage->setStyleSheet("color: #b00000;");
    lblCodePage->hide();
    layout->addWidget(lblCodePage);
    // The notice follows whatever the editor holds, also what a command puts there.
    connect(reTextEditor, &QPlainTextEdit::textChanged, lblCodePage, [this] { ShowUnstorable(); });

    // The alignment pad: one group of nine buttons, each with the alignment it sets as its id.
    AlignmentPad = new QWidget(this, Qt::Popup);
    AlignmentPad->setObjectName("AlignmentPad");
    auto* grid = new QGridLayout(AlignmentPad);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(1);
    // Exclusive, so checking one button clears the previous one and the pad shows a single
    // alignment.
    PadButtons = new QButtonGroup(AlignmentPad);
    PadButtons->setExclusive(true);
    for (int a = 0; a < 9; ++a) {
        auto* b = new QToolButton(AlignmentPad);
        b->setCheckable(true);
        b->setIcon(AlignmentPicture(a));
        b->setToolTip(L(AlignmentHints[a]));
        PadButtons->addButton(b, a);
        // The same flip as in the picture: alignment 2 goes to grid row 0, column 0, the top left
        // button.
        grid->addWidget(b, 2 - a % 3, a / 3);
    }
    // Needs PadButtons filled, because it checks the button whose id is the alignment.
    ShowAlignment(0);

    // activated comes only from the user's choice, so refilling the list or setting its index in
    // UpdateStylesList does not call StyleChosen.
    connect(cbxStyle, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { StyleChosen(i); });
    connect(btnTxtStyles, &QToolButton::clicked, this, [this] { Execute("Dialog TextStyles"); });
    connect(btnRemoveStyle, &QToolButton::clicked, this, [this] { RemoveStyleClick(); });
    connect(cbxTextFont, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { FontChosen(cbxTextFont->currentText().toStdString()); });
    // toggled also fires when code changes the button, unlike clicked, which the look buttons
    // below use. UpdateStylesList therefore blocks this button's signals when it releases it.
    connect(btnEqual, &QToolButton::toggled, this, [this](bool d) { EqualToggled(d); });
    connect(btnBold, &QToolButton::clicked, this, [this] { BoldToggled(); });
    connect(btnItalic, &QToolButton::clicked, this, [this] { ItalicToggled(); });
    connect(btnUnderline, &QToolButton::clicked, this, [this] { UnderlineToggled(); });
    connect(icbJustification, &QToolButton::clicked, this, [this] {
        AlignmentPad->move(icbJustification->mapToGlobal(QPoint(0, icbJustification->height())));
        AlignmentPad->show();
    });
    connect(PadButtons, &QButtonGroup::idClicked, this, [this](int id) { AlignmentChosen(id); });
    ccbTextColor->Picked = [this](int index) { ColorPicked(index); };
    // Makes the first connections of the height, the width and the editor, which are connected
    // nowhere else.
    LockChangeEvents(false);

    // May run in the middle of SetActiveStyle, which uses the flag set by UpdateStylesList to tell
    // whether the refill has already happened.
    Events.OnChangeTextStylesList = [this] { UpdateStylesList(); };
    Events.OnChangeGraphicAttributes = [this] { UpdateColor(); };
}

TFormTextDialog::~TFormTextDialog() = default;

TFormTextDialog* TFormTextDialog::Of(TCADApplication& app) {
    return dynamic_cast<TFormTextDialog*>(app.GetDialogForm("TFormTextDialog", true));
}

// Null until Styles is set, so the methods that need the manager test it first and do nothing
// without it.
TStylesManager* TFormTextDialog::Manager() const { return Styles ? Styles->StylesManager : nullptr; }

// Falls back to the unnamed default style when none is active. Without a manager the result is
// null.
std::shared_ptr<TTxtStyle> TFormTextDialog::ActiveStyle() const {
    TStylesManager* sm = Manager();
    if (!sm) return nullptr;
    auto s = sm->TextStyles.ActiveStyle();
    return s ? s : sm->TextStyles.GetStyle("");
}

// The lock is a switch and not a counter: one unlock ends it, however many locks came before. A
// method that locks and then calls ApplyToStyle relies on this, since ApplyToStyle unlocks at its
// end.
void TFormTextDialog::LockChangeEvents(bool Lock) {
    if (Lock == FLocked && Lock) return;
    FLocked = Lock;
    // Only connections whose receiver is this window are cut. The notice under the editor is
    // connected with its label as the receiver, so it keeps following the text while the events
    // are locked. Cutting before connecting also keeps a repeated unlock from connecting a handler
    // twice.
    disconnect(seHeight, nullptr, this, nullptr);
    disconnect(seWidth, nullptr, this, nullptr);
    disconnect(reTextEditor, nullptr, this, nullptr);
    if (Lock) return;
    connect(seHeight, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this](double) { HeightChanged(); });
    connect(seWidth, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this](double) { WidthChanged(); });
    connect(reTextEditor, &QPlainTextEdit::textChanged, this, [this] { EditorChanged(); });
}

void TFormTextDialog::SetActiveStyle(const std::string& name) {
    TStylesManager* sm = Manager();
    if (!sm) return;
    // Cleared before the call, so that a refill made during SetActive is noticed and not repeated.
    FListRefilled = false;
    sm->TextStyles.SetActive(name, true);
    // Without the application's change lists (no drawing wired yet) the window refills itself.
    if (!FListRefilled) UpdateStylesList();
}

// Loads a text's look into the window. In edit mode the content is copied into the editor and the
// text itself is left alone until ApplyToElement. Otherwise te holds the text, and later changes
// in the window go straight to it.
void TFormTextDialog::UpdateForm(TPLText* Text, bool EditMode) {
    TStylesManager* sm = Manager();
    if (!sm || !Text) return;
    ccbTextColor->SetTable(&sm->ColorTable);
    // Keeps UpdateStylesList, reached through SetActiveStyle below, from writing the controls back
    // while the text is only being shown.
    read_mode = true;
    std::shared_ptr<TTxtStyle> style = sm->TextStyles.GetStyle(StyleNameOf(*Text));
    if (!style) style = sm->TextStyles.GetStyle("");
    if (style->Name().empty() && Text->TextStyle()) {
        // The default style carries the text's private settings.
        TFontSettings fs = Text->TextStyle()->Settings();
        fs.StyleName.clear();
        style->SetSettings(fs);
    }
    // A style with a fixed colour overrides the current text colour, which UpdateStylesList then
    // reads from GAttrs for the colour field.
    if (style->FixedColor() && GAttrs) {
        GAttrs->TextColor = style->TextColor();
        GAttrs->TextColorValue = sm->ColorOf(style->TextColor());
    }
    if (EditMode) {
        te = nullptr;
        // Loading the content is not an edit, so EditorChanged must not see it.
        LockChangeEvents(true);
        SetEditorText(Text->GetText());
        // With everything selected, the first typed character replaces the old content.
        reTextEditor->selectAll();
        LockChangeEvents(false);
    } else {
        te = Text;
    }
    // Has to be known before SetActiveStyle, because the refill uses it to decide which controls
    // are enabled.
    ch_st_enabled = TextStyleChoosable(*Text);
    cbxStyle->setEnabled(ch_st_enabled);
    SetActiveStyle(style->Name());
    read_mode = false;
}

void TFormTextDialog::UpdateStylesList() {
    FListRefilled = true;
    TStylesManager* sm = Manager();
    if (!sm) return;
    ccbTextColor->SetTable(&sm->ColorTable);
    const auto style = ActiveStyle();
    cbxStyle->clear();
    cbxStyle->addItem(L("<без стиля>"));
    // Starts at 1 because the first entry, "<без стиля>", already stands for the unnamed style at
    // index 0.
    for (int i = 1; i < sm->TextStyles.Count(); ++i) cbxStyle->addItem(Q(sm->TextStyles.GetObjectName(i)));
    const bool own = style->Name().empty();
    // findText gives -1 for a name not in the list, and max turns that into the first entry.
    cbxStyle->setCurrentIndex(own ? 0 : std::max(0, cbxStyle->findText(Q(style->Name()))));

    // With "=" pressed, an unlocked height of 10 would be copied into the width before the style's
    // own width, say 7, was shown, and the style would be overwritten on the way.
    LockChangeEvents(true);
    const TFontSettings fs = style->Settings();
    cbxTextFont->setCurrentFont(QFont(Q(fs.FontParams.lfFaceName)));
    cbxTextFont->setEditText(Q(fs.FontParams.lfFaceName));
    QFont ef = reTextEditor->font();
    ef.setFamily(Q(fs.FontParams.lfFaceName));
    // Weight 700 is bold. Any other weight shows as not bold, and ApplyToStyle then writes it back
    // as 400.
    ef.setBold(fs.FontParams.lfWeight == 700);
    ef.setItalic(fs.FontParams.lfItalic == 1);
    ef.setUnderline(fs.Underline);
    reTextEditor->setFont(ef);
    seHeight->setValue(fs.SymbolHeight);
    seWidth->setValue(fs.SymbolWidth);
    // Only releases "=" when width and height differ. Equal values do not press it, so the user's
    // choice stands.
    if (std::fabs(fs.SymbolWidth - fs.SymbolHeight) > LengthTolerance) {
        const QSignalBlocker b(btnEqual);
        btnEqual->setChecked(false);
    }
    btnBold->setChecked(fs.FontParams.lfWeight == 700);
    btnItalic->setChecked(fs.FontParams.lfItalic == 1);
    btnUnderline->setChecked(fs.Underline);
    ShowAlignment(static_cast<int>(fs.Alignment));

    const TEditorControls controls = EditorControls(*style, ch_st_enabled, GAttrs ? GAttrs->TextColor : 0);
    btnRemoveStyle->setEnabled(controls.RemoveStyle);
    for (QWidget* w : std::initializer_list<QWidget*>{cbxTextFont, seHeight, seWidth, btnEqual, btnBold, btnItalic,
                                                      btnUnderline, icbJustification, AlignmentPad})
        w->setEnabled(controls.Look);
    // Disabled, the buttons show their state by colour.
    for (QToolButton* b : {btnBold, btnItalic, btnUnderline})
        b->setStyleSheet(!controls.Look && b->isChecked() ? "QToolButton { background: #A0A0A4; color: #696969; }"
                                                          : "");
    ccbTextColor->setEnabled(controls.Color);
    txt_color = controls.TextColor;
    ShowColor();
    LockChangeEvents(false);
    // Outside UpdateForm a change of the active style is passed on at once to the text in te and
    // to OnEdit.
    if (!read_mode) ApplyToStyle();
}

// Writes what the controls show into the active style, then into the text in te if there is one.
// The style is changed in place, so a change to a named style is a change to the style itself and
// not to a copy.
void TFormTextDialog::ApplyToStyle() {
    TStylesManager* sm = Manager();
    if (!sm) return;
    const auto style = ActiveStyle();
    LockChangeEvents(true);
    style->SetFontName(cbxTextFont->currentText().toStdString());
    const float h = static_cast<float>(seHeight->value());
    style->SetSymbolHeight(h);
    // With "=" pressed the width field is ignored and the height is used for both.
    style->SetSymbolWidth(btnEqual->isChecked() ? h : static_cast<float>(seWidth->value()));
    style->SetWeight(btnBold->isChecked() ? 700 : 400);
    style->SetItalic(btnItalic->isChecked() ? 1 : 0);
    style->SetUnderline(btnUnderline->isChecked());
    style->SetAlignment(static_cast<TAlignment>(FAlignment));
    // A named style keeps its own colour setting, and the chosen colour then goes to the text
    // alone.
    if (style->Name().empty()) style->SetTextColor(txt_color);
    if (te) {
        te->SetColor(txt_color);
        // A text with a style object of its own gets the settings copied into it. One that shares
        // the active style already has them.
        if (te->TextStyle() && te->TextStyle() != style) {
            TFontSettings fs = style->Settings();
            te->TextStyle()->SetSettings(fs);
        }
        // Comes after the colour and the style, so that the graphics are built from the new
        // values.
        te->GenerateGraphics();
    }
    if (OnEdit) OnEdit(*style);
    LockChangeEvents(false);
}

// Gives the text its final look and content. A named style is shared with the text. Without one
// the text gets a private style, so that later changes to the default style do not reach it.
void TFormTextDialog::ApplyToElement(TPLText* Text) {
    TStylesManager* sm = Manager();
    if (!sm || !Text) return;
    // Set before ApplyToStyle, which writes the settings only into the text held in te, and
    // cleared at the end so that later edits in the window leave the text alone.
    te = Text;
    const auto style = ActiveStyle();
    if (!style->Name().empty()) {
        Text->SetTextStyle(style);
    } else {
        // A text that already has an unnamed style keeps that object, and ApplyToStyle refreshes
        // its settings. Only a missing or a named style is replaced by a copy.
        if (!Text->TextStyle() || !Text->TextStyle()->Name().empty())
            Text->SetTextStyle(style->CopyPartial(Text->GetText()));
        ApplyToStyle();
    }
    WriteTextContent(*Text, EditorText());
    te = nullptr;
}

void TFormTextDialog::UpdateColor() {
    const auto style = ActiveStyle();
    // A style with a fixed colour does not follow the current text colour.
    if (!style || style->FixedColor()) return;
    txt_color = GAttrs ? GAttrs->TextColor : 0;
    ShowColor();
}

void TFormTextDialog::Released() {
    // The text is let go before the editor is cleared, so that clearing cannot empty it. The
    // caller's text is not deleted here.
    te = nullptr;
    LockChangeEvents(true);
    reTextEditor->clear();
    LockChangeEvents(false);
    AlignmentPad->hide();
    hide();
}

void TFormTextDialog::StyleChosen(int index) {
    TStylesManager* sm = Manager();
    if (!sm) return;
    // The name is taken from the list before SetActiveStyle runs, because the refill clears the
    // list.
    SetActiveStyle(index <= 0 ? std::string() : cbxStyle->itemText(index).toStdString());
    ApplyToStyle();
}

void TFormTextDialog::FontChosen(const std::string& face) {
    // Both the editor and the list are compared with the face first, so the method works whether
    // the choice came from the list or from a caller.
    if (reTextEditor->font().family().toStdString() != face) {
        QFont f = reTextEditor->font();
        f.setFamily(Q(face));
        reTextEditor->setFont(f);
    }
    if (cbxTextFont->currentText().toStdString() != face) {
        const QSignalBlocker b(cbxTextFont);
        cbxTextFont->setCurrentFont(QFont(Q(face)));
        cbxTextFont->setEditText(Q(face));
    }
    ApplyToStyle();
}

void TFormTextDialog::HeightChanged() {
    if (btnEqual->isChecked()) {
        // Without the lock, setting the width would call WidthChanged, which sets the height in
        // turn. ApplyToStyle below releases it.
        LockChangeEvents(true);
        seWidth->setValue(seHeight->value());
    }
    ApplyToStyle();
}

void TFormTextDialog::WidthChanged() {
    if (btnEqual->isChecked()) {
        LockChangeEvents(true);
        seHeight->setValue(seWidth->value());
    }
    ApplyToStyle();
}

// Pressing "=" makes the width follow the height: 16 and 14 become 16 and 16. Releasing it changes
// neither value.
void TFormTextDialog::EqualToggled(bool down) {
    if (!down) return;
    LockChangeEvents(true);
    seWidth->setValue(seHeight->value());
    ApplyToStyle();
}

void TFormTextDialog::BoldToggled() {
    QFont f = reTextEditor->font();
    f.setBold(btnBold->isChecked());
    reTextEditor->setFont(f);
    ApplyToStyle();
}

void TFormTextDialog::ItalicToggled() {
    QFont f = reTextEditor->font();
    f.setItalic(btnItalic->isChecked());
    reTextEditor->setFont(f);
    ApplyToStyle();
}

void TFormTextDialog::UnderlineToggled() {
    QFont f = reTextEditor->font();
    f.setUnderline(btnUnderline->isChecked());
    reTextEditor->setFont(f);
    ApplyToStyle();
}

void TFormTextDialog::AlignmentChosen(int alignment) {
    ShowAlignment(alignment);
    AlignmentPad->hide();
    ApplyToStyle();
}

// Keeps the look but drops the link to the style: the settings are copied into the default style,
// and the named style stays as it was.
void TFormTextDialog::RemoveStyleClick() {
    TStylesManager* sm = Manager();
    if (!sm) return;
    const auto style = ActiveStyle();
    TFontSettings fs = style->Settings();
    // The default style is recognised by its empty name, so the copied settings must not carry the
    // old one.
    fs.StyleName.clear();
    sm->TextStyles.GetStyle("")->SetSettings(fs);
    // The default style becomes the active one, so that what follows edits the text's own look.
    SetActiveStyle("");
}

void TFormTextDialog::ColorPicked(int index) {
    txt_color = static_cast<std::uint8_t>(index);
    // The current attributes change together with txt_color, because UpdateColor and
    // UpdateStylesList take the colour from them and would otherwise bring the old one back.
    if (GAttrs) {
        GAttrs->TextColor = txt_color;
        if (TStylesManager* sm = Manager()) GAttrs->TextColorValue = sm->ColorOf(txt_color);
    }
    ccbTextColor->setToolTip(QString());
    ShowColor();
    ApplyToStyle();
}

void TFormTextDialog::EditorChanged() {
    // Without a text in te the typed content stays in the editor, and ApplyToElement collects it
    // later.
    if (!te) return;
    te->SetText(EditorText());
    if (OnEdit) {
        if (const auto style = ActiveStyle()) OnEdit(*style);
    }
}

// What is given to the text can differ from what the editor shows, since it passes through
// StorableText. ShowUnstorable looks at the unfiltered content to tell the user.
std::string TFormTextDialog::EditorText() const { return StorableText(JoinCrLf(reTextEditor->toPlainText())); }

void TFormTextDialog::ShowUnstorable() {
    const std::string notice = UnstorableNotice(reTextEditor->toPlainText().toStdString());
    lblCodePage->setText(Q(notice));
    lblCodePage->setVisible(!notice.empty());
}

void TFormTextDialog::SetEditorText(const std::string& text) {
    std::string s;
    for (char c : text)
        if (c != '\r') s += c;
    reTextEditor->setPlainText(Q(s));
}

void TFormTextDialog::ShowColor() {
    if (TStylesManager* sm = Manager()) ccbTextColor->SetTable(&sm->ColorTable);
    ccbTextColor->SetIndex(txt_color);
}

void TFormTextDialog::ShowAlignment(int alignment) {
    // A value outside 0 to 8 is brought to the nearest end, so FAlignment matches one of the nine
    // pad buttons.
    FAlignment = std::clamp(alignment, 0, 8);
    icbJustification->setIcon(AlignmentPicture(FAlignment));
    // Checking a button from code does not emit idClicked, so AlignmentChosen is not called again.
    if (QAbstractButton* b = PadButtons->button(FAlignment)) b->setChecked(true);
}

void TFormTextDialog::closeEvent(QCloseEvent* event) {
    TAppChildForm::closeEvent(event);
    if (On_Close) On_Close();
}

QPoint PlaceBeside(const QRect& frame, const QRect& keepClear, const QRect& screen) {
    return PlaceBeside(frame, std::vector<QRect>{keepClear}, {}, screen);
}

// Tries the four sides of each area first, in the order right, left, below, above, and takes the
// first place that covers nothing. If there is none, it takes the place with the least cover. With
// an area of 800 x 600 at 0, 0 on a 1920 x 1080 screen, a 667 x 494 frame goes to 800, 0.
QPoint PlaceBeside(const QRect& frame, const std::vector<QRect>& keepClear, const std::vector<QRect>& spare,
                   const QRect& screen) {
    const QSize size = frame.size();
    const auto inScreen = [&](int x, int y) { return WithinArea(QRect(QPoint(x, y), size), screen).topLeft(); };
    // Sums the pixels of the areas that a frame at this place would hide. Areas that overlap each
    // other count separately. The product is 64-bit so that large areas do not overflow an int.
    const auto covered = [&size](const QPoint& p, const std::vector<QRect>& areas) {
        long long sum = 0;
        for (const QRect& a : areas) {
            const QRect c = QRect(p, size) & a;
            if (!c.isEmpty()) sum += 1LL * c.width() * c.height();
        }
        return sum;
    };
    std::vector<QPoint> places;
    for (const std::vector<QRect>* areas : {&keepClear, &spare})
        for (const QRect& r : *areas)
            for (const QPoint& p : {inScreen(r.right() + 1, r.top()), inScreen(r.left() - size.width(), r.top()),
                                    inScreen(r.left(), r.bottom() + 1), inScreen(r.left(), r.top() - size.height())})
                places.push_back(p);
    // With nothing to avoid, the frame stays where it is, apart from being fitted to the screen.
    if (places.empty()) return inScreen(frame.left(), frame.top());
    // Where no side has room: the cover of an area changes its slope only where the frame meets an
    // edge of the area or of the screen, so the least cover lies at one of those places.
    std::vector<int> xs{screen.left(), screen.right() + 1 - size.width()};
    std::vector<int> ys{screen.top(), screen.bottom() + 1 - size.height()};
    for (const std::vector<QRect>* areas : {&keepClear, &spare})
        for (const QRect& r : *areas) {
            // QRect::right() is the last column inside, hence the + 1. For an area from 100 to 299
            // and a frame 50 wide, the places are 50, 100, 250 and 300.
            xs.insert(xs.end(), {r.left() - size.width(), r.left(), r.right() + 1 - size.width(), r.right() + 1});
            ys.insert(ys.end(), {r.top() - size.height(), r.top(), r.bottom() + 1 - size.height(), r.bottom() + 1});
        }
    // Each x is paired with each y. Three areas give 14 values per axis and so 196 places, few
    // enough to try them all.
    for (int y : ys)
        for (int x : xs) places.push_back(inScreen(x, y));
    QPoint best = places.front();
    // A cover is never negative, so -1 marks that nothing has been measured yet.
    std::pair<long long, long long> least{-1, -1};
    for (const QPoint& p : places) {
        const std::pair<long long, long long> cost{covered(p, keepClear), covered(p, spare)};
        if (cost == std::pair<long long, long long>{0, 0}) return p;
        // Pairs compare by their first number, so one pixel over a keep-clear area outweighs any
        // cover of the spare ones: {0, 5000} beats {1, 0}. On equal cost the earlier place stays,
        // which favours the sides.
        if (least.first < 0 || cost < least) {
            least = cost;
            best = p;
        }
    }
    return best;
}

namespace {

// Where the widget stands on the screen: a floating panel with its frame.
QRect OnScreen(const QWidget& w) {
    if (const auto* dock = qobject_cast<const QDockWidget*>(&w); dock && dock->isFloating())
        return dock->frameGeometry();
    // Other widgets have geometry relative to their parent, so the corner is mapped to the screen.
    return QRect(w.mapToGlobal(QPoint(0, 0)), w.size());
}

}  // namespace

// Prefers the view the listener used last, if it is visible, and otherwise takes the first visible
// view in use. Null when no view can be seen.
QWidget* TFormTextDialog::EditedView() const {
    TCADApplication* app = CADApplication();
    if (!app) return nullptr;
    if (app->ListenerAlive())
        if (auto* last = dynamic_cast<QWidget*>(app->Listener().LastView); last && last->isVisible()) return last;
    for (IView* v : app->ViewsInUse())
        if (auto* w = dynamic_cast<QWidget*>(v); w && w->isVisible()) return w;
    return nullptr;
}

void TFormTextDialog::showEvent(QShowEvent* event) {
    TAppChildForm::showEvent(event);
    PlaceClear();
}

// Moves the editor away when the command's panel appears, moves or grows over it. It only
// observes: the event goes on to the base class in every case.
bool TFormTextDialog::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    // The check waits for the next turn of the event loop, when the panel has its new geometry. By
    // then either window may be hidden and the panel deleted, hence the QPointer and the repeated
    // tests.
    if (isVisible() && (t == QEvent::Resize || t == QEvent::Move || t == QEvent::Show))
        if (auto* panel = dynamic_cast<QDockWidget*>(watched); panel && panel->objectName() == UserPanelDock)
            QTimer::singleShot(0, this, [this, panel = QPointer<QDockWidget>(panel)] {
                if (!isVisible() || !panel || !panel->isVisible()) return;
                if (OnScreen(*panel).intersects(frameGeometry())) PlaceClear();
            });
    return TAppChildForm::eventFilter(watched, event);
}

void TFormTextDialog::PlaceClear() {
    QWidget* view = EditedView();
    // move() takes screen coordinates only for a top-level window, so an embedded editor is left
    // where it is.
    if (!view || !isWindow()) return;
    // Clear of the view it edits, of the running command's panel and of the key-in line (clicks
    // meant for either must not land in the editor); over as little of the other views as it can.
    std::vector<QRect> keepClear{OnScreen(*view)}, spare;
    if (QWidget* owner = ParentForm() ? ParentForm()->window() : nullptr) {
        if (auto* panel = owner->findChild<QDockWidget*>(UserPanelDock)) {
            // The panel is watched: it docks and takes its size after the editor shows.
            panel->removeEventFilter(this);
            panel->installEventFilter(this);
            // A hidden panel is watched but not avoided. Its Show event brings the editor back
            // here if they overlap.
            if (panel->isVisible()) keepClear.push_back(OnScreen(*panel));
        }
        if (auto* keyIn = owner->findChild<QWidget*>(KeyInLineName); keyIn && keyIn->isVisible())
            keepClear.push_back(OnScreen(*keyIn));
    }
    if (TCADApplication* app = CADApplication())
        for (IView* v : app->ViewsInUse())
            if (auto* w = dynamic_cast<QWidget*>(v); w && w != view && w->isVisible()) spare.push_back(OnScreen(*w));
    const QRect at = frameGeometry();
    const bool clear =
        std::none_of(keepClear.begin(), keepClear.end(), [&at](const QRect& r) { return r.intersects(at); }) &&
        std::none_of(spare.begin(), spare.end(), [&at](const QRect& r) { return r.intersects(at); });
    // A window that covers nothing is not moved, so a place the user chose is kept as long as it
    // is clear.
    if (clear) return;
    move(PlaceBeside(at, keepClear, spare, ScreenArea(*view)));
}

}  // namespace cvp
