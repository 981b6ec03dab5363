/*
 * Builds the find-and-replace tool window and keeps its controls in step with the
 * `TFindReplaceForm` of the running command. A button click goes through `Act`, which copies the
 * controls into the form, calls one form method and then shows the outcome through `Refresh`.
 * Typing in the search box and choosing a view bypass `Act` and go straight to the form. The form
 * is not stored: each handler asks `FindReplaceForm()` for it again, because it is null while no
 * command runs, and in that case `Act` and `Refresh` hide the window.
 */
#include "engine/commands/view/FindReplaceWindow.h"

#include "engine/commands/view/FindReplaceCommand.h"
#include "infrastructure/QtText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cvp {

namespace {}  // namespace

// Creates the controls top to bottom and wires them at the end. Each widget gets a Qt parent that
// deletes it, so the member pointers only refer to the widgets and must not be deleted here.
TFindReplaceWindow::TFindReplaceWindow(QWidget* parentForm) : TAppChildForm(parentForm) {
    setWindowTitle(Q(TFindReplaceForm::CaptionText));
    auto* top = new QVBoxLayout(this);
    auto* texts = new QGridLayout;
    texts->addWidget(new QLabel(Q("Найти:"), this), 0, 0);
    FSearch = new QLineEdit(this);
    texts->addWidget(FSearch, 0, 1);
    texts->addWidget(new QLabel(Q("Заменить на:"), this), 1, 0);
    FReplace = new QLineEdit(this);
    texts->addWidget(FReplace, 1, 1);
    top->addLayout(texts);

    auto* options = new QGroupBox(Q("Параметры поиска"), this);
    auto* og = new QGridLayout(options);
    FCase = new QCheckBox(Q("С учётом регистра"), options);
    FRegex = new QCheckBox(Q("Регулярные выражения"), options);
    FWhole = new QCheckBox(Q("Слово целиком"), options);
    FAllFiles = new QCheckBox(Q("Во всех файлах"), options);
    FSelected = new QCheckBox(Q("В выделенных"), options);
    FFence = new QCheckBox(Q("В ограждении"), options);
    // The item order is a contract: `Store` passes the bare index as `FenceModeIndex`, so
    // "Снаружи" reaches the form as 2. Reordering or inserting items changes what the form
    // receives.
    FFenceMode = new QComboBox(options);
    FFenceMode->addItems({Q("Внутри"), Q("Пересечение"), Q("Снаружи"), Q("Снаружи и пересечение")});
    og->addWidget(FCase, 0, 0);
    og->addWidget(FRegex, 0, 1);
    og->addWidget(FWhole, 1, 0);
    og->addWidget(FAllFiles, 1, 1);
    og->addWidget(FSelected, 2, 0);
    og->addWidget(FFence, 3, 0);
    og->addWidget(FFenceMode, 3, 1);
    og->addWidget(new QLabel(Q("Вид:"), options), 4, 0);
    FView = new QComboBox(options);
    og->addWidget(FView, 4, 1);
    top->addWidget(options);

    auto* kinds = new QGroupBox(Q("Элементы"), this);
    auto* kl = new QHBoxLayout(kinds);
    FText = new QCheckBox(Q("Текст"), kinds);
    FTextNode = new QCheckBox(Q("Узел"), kinds);
    FDimension = new QCheckBox(Q("Размер"), kinds);
    FCallout = new QCheckBox(Q("Выноска"), kinds);
    FTable = new QCheckBox(Q("Таблица"), kinds);
    for (QCheckBox* b : {FText, FTextNode, FDimension, FCallout, FTable}) kl->addWidget(b);
    top->addWidget(kinds);

    auto* props = new QGroupBox(Q("Свойства текста"), this);
    auto* pg = new QGridLayout(props);
    FUseFont = new QCheckBox(Q("Шрифт"), props);
    FFont = new QLineEdit(props);
    FUseHeight = new QCheckBox(Q("Высота"), props);
    FHeight = new QDoubleSpinBox(props);
    FUseWidth = new QCheckBox(Q("Ширина"), props);
    FWidth = new QDoubleSpinBox(props);
    // Both boxes take three decimals and values up to 1e6; with Qt's defaults they would round to
    // two decimals and stop at 99.99.
    for (QDoubleSpinBox* e : {FHeight, FWidth}) {
        e->setDecimals(3);
        e->setRange(0, 1e6);
    }
    FUseAlign = new QCheckBox(Q("Выравнивание"), props);
    FAlign = new QComboBox(props);
    // The index is handed over as `AlignmentIndex`, counting left, centre, right and within each
    // top, middle, bottom. "По центру" is therefore 1 * 3 + 1 = 4.
    FAlign->addItems({Q("Слева сверху"), Q("Слева в центре"), Q("Слева снизу"), Q("По центру сверху"), Q("По центру"),
                      Q("По центру снизу"), Q("Справа сверху"), Q("Справа в центре"), Q("Справа снизу")});
    pg->addWidget(FUseFont, 0, 0);
    pg->addWidget(FFont, 0, 1);
    pg->addWidget(FUseHeight, 1, 0);
    pg->addWidget(FHeight, 1, 1);
    pg->addWidget(FUseWidth, 2, 0);
    pg->addWidget(FWidth, 2, 1);
    pg->addWidget(FUseAlign, 3, 0);
    pg->addWidget(FAlign, 3, 1);
    top->addWidget(props);

    auto* buttons = new QGridLayout;
    FFind = new QPushButton(Q("Найти"), this);
    FPrev = new QPushButton(Q("◀"), this);
    FNext = new QPushButton(Q("▶"), this);
    FReplaceOne = new QPushButton(Q("Заменить"), this);
    FReplaceAll = new QPushButton(Q("Заменить все"), this);
    FPick = new QPushButton(Q("Указать элемент"), this);
    FResult = new QLabel(Q(TFindReplaceForm::FoundText), this);
    buttons->addWidget(FFind, 0, 0);
    buttons->addWidget(FPrev, 0, 1);
    buttons->addWidget(FNext, 0, 2);
    buttons->addWidget(FResult, 0, 3);
    buttons->addWidget(FReplaceOne, 1, 0);
    // Spans columns 1 and 2, so it lies under the two step buttons and the pick button falls under
    // the result label.
    buttons->addWidget(FReplaceAll, 1, 1, 1, 2);
    buttons->addWidget(FPick, 1, 3);
    top->addLayout(buttons);

    // `textEdited` fires for the user's typing but not for `setText`, so the `setText` in
    // `Refresh` cannot call this handler again. With `textChanged` the two would trigger each
    // other.
    connect(FSearch, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (TFindReplaceForm* m = FindReplaceForm()) m->SearchTextChanged(text.toStdString());
        Refresh();
    });
    // `activated` reports a choice made by the user, so clearing and refilling the list in
    // `Refresh` does not switch views. The id comes from the item data that `Refresh` attaches,
    // not from the position in the list.
    connect(FView, &QComboBox::activated, this, [this](int i) {
        if (TFindReplaceForm* m = FindReplaceForm()) m->ChooseView(FView->itemData(i).toInt());
    });
    connect(FFind, &QPushButton::clicked, this, [this] { Act(&TFindReplaceForm::FindClick); });
    connect(FNext, &QPushButton::clicked, this, [this] { Act(&TFindReplaceForm::NextClick); });
    connect(FPrev, &QPushButton::clicked, this, [this] { Act(&TFindReplaceForm::PrevClick); });
    connect(FReplaceOne, &QPushButton::clicked, this, [this] { Act(&TFindReplaceForm::ReplaceClick); });
    connect(FReplaceAll, &QPushButton::clicked, this, [this] { Act(&TFindReplaceForm::ReplaceAllClick); });
    connect(FPick, &QPushButton::clicked, this, [this] { Act(&TFindReplaceForm::PickClick); });
}

// Copies options one way, from controls to form, and touches nothing else. Texts go over as UTF-8,
// and both combo boxes are filled in the constructor, so their indexes start at 0 rather than at
// Qt's -1 for an empty list. The view is missing here on purpose of the flow: it travels through
// `ChooseView` as soon as it is picked.
void TFindReplaceWindow::Store(TFindReplaceForm& m) const {
    m.SearchText = FSearch->text().toStdString();
    m.ReplaceText = FReplace->text().toStdString();
    m.CaseSensitive = FCase->isChecked();
    m.RegularExpressions = FRegex->isChecked();
    m.WholeWords = FWhole->isChecked();
    m.AllFiles = FAllFiles->isChecked();
    m.InSelected = FSelected->isChecked();
    m.UseFence = FFence->isChecked();
    m.FenceModeIndex = FFenceMode->currentIndex();
    m.KindText = FText->isChecked();
    m.KindTextNode = FTextNode->isChecked();
    m.KindDimension = FDimension->isChecked();
    m.KindCallout = FCallout->isChecked();
    m.KindTable = FTable->isChecked();
    m.UseFont = FUseFont->isChecked();
    m.FontName = FFont->text().toStdString();
    m.UseHeight = FUseHeight->isChecked();
    m.Height = FHeight->value();
    m.UseWidth = FUseWidth->isChecked();
    m.Width = FWidth->value();
    m.UseAlignment = FUseAlign->isChecked();
    m.AlignmentIndex = FAlign->currentIndex();
}

// Common path of the six buttons; `action` is the form method to run. The options must be stored
// before the call, otherwise the action would work with those of the previous click.
void TFindReplaceWindow::Act(void (TFindReplaceForm::*action)()) {
    TFindReplaceForm* m = FindReplaceForm();
    if (!m) {
        hide();
        return;
    }
    Store(*m);
    (m->*action)();
    // Looks the form up afresh instead of using `m`, so an action that ends the command leads to a
    // hidden window and not to a stale pointer.
    Refresh();
}

// Copies the form's search text, check boxes, enabled states and result into the controls. It can
// be called at any time, since without a running command it just hides the window.
void TFindReplaceWindow::Refresh() {
    TFindReplaceForm* m = FindReplaceForm();
    if (!m) {
        hide();
        return;
    }
    FRefreshing = true;
    auto set = [](QCheckBox* b, bool v) { b->setChecked(v); };
    // The text is set only when it differs, because `setText` moves the cursor to the end. Without
    // the test, an edit in the middle of the text would lose its place after each keystroke.
    if (FSearch->text().toStdString() != m->SearchText) FSearch->setText(QString::fromStdString(m->SearchText));
    set(FCase, m->CaseSensitive);
    set(FRegex, m->RegularExpressions);
    set(FWhole, m->WholeWords);
    set(FAllFiles, m->AllFiles);
    set(FSelected, m->InSelected);
    set(FFence, m->UseFence);
    set(FText, m->KindText);
    set(FTextNode, m->KindTextNode);
    set(FDimension, m->KindDimension);
    set(FCallout, m->KindCallout);
    set(FTable, m->KindTable);
    // The fence box and its mode list are enabled together by what the form allows, whether or not
    // the box is ticked.
    FFence->setEnabled(m->FenceEnabled());
    FFenceMode->setEnabled(m->FenceEnabled());
    // The list is rebuilt from scratch each time, with the id serving both as the visible label
    // and as the item data read by the view handler.
    FView->clear();
    for (std::int32_t id : m->ViewIds()) FView->addItem(QString::number(id), id);
    FFind->setEnabled(m->FindEnabled());
    FReplaceOne->setEnabled(m->ReplaceEnabled());
    FReplaceAll->setEnabled(m->ReplaceAllEnabled());
    FPick->setEnabled(m->PickEnabled());
    FPrev->setEnabled(m->StepEnabled());
    FNext->setEnabled(m->StepEnabled());
    QString label = QString::fromStdString(m->ResultLabel());
    // The current hit is added in brackets only when it is above zero: the label "Найдено:" with
    // number 3 becomes "Найдено: (3)", while the initial -1 and 0 leave it as it is.
    if (m->ResultNum() > 0) label += QStringLiteral(" (%1)").arg(m->ResultNum());
    FResult->setText(label);
    FRefreshing = false;
}

// `FormUpdate` has to come before `Refresh`, so that the controls show the state the form has just
// brought up to date.
void TFindReplaceWindow::showEvent(QShowEvent* event) {
    TAppChildForm::showEvent(event);
    if (TFindReplaceForm* m = FindReplaceForm()) m->FormUpdate();
    Refresh();
}

// Tells the form before the base class handles the event. The `hide()` calls in `Act` and
// `Refresh` send no close event, so they do not pass through here.
void TFindReplaceWindow::closeEvent(QCloseEvent* event) {
    if (TFindReplaceForm* m = FindReplaceForm()) m->Hide();
    TAppChildForm::closeEvent(event);
}

// The string is the key under which the window class is registered, so it has to stay equal to the
// name the window is requested by.
void RegisterFindReplaceWindow() { RegisterToolWindowClass<TFindReplaceWindow>("TFindReplaceForm"); }

}  // namespace cvp
