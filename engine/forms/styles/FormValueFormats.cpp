/*
 * Edits a value format and shows at once how it renders a sample. Editors write through Fields(),
 * which first points FFields at the selected format; SettingEdited then refreshes the format
 * string, the result and the window's buttons. UpdateResult is where the paths meet: it reads the
 * sample inputs, has FFields compute the result and calls ShowFields, which refills the editors
 * with their signals blocked. While the collection is empty the window works on a scratch format,
 * which MakeStyle later hands over as the first real one.
 */
#include "engine/forms/styles/FormValueFormats.h"

#include "engine/annotation/FormatSpecifiers.h"
#include "engine/annotation/StylesManager.h"
#include "engine/forms/styles/StyleControls.h"
#include "infrastructure/QtText.h"
#include "infrastructure/uloc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <type_traits>

namespace cvp {

namespace {

// Creates a read-only text listing the given specifiers; the parent widget owns it.
QPlainTextEdit* HelpText(QWidget* parent, const std::vector<TFormatSpecifier>& specifiers) {
    auto* m = new QPlainTextEdit(parent);
    m->setReadOnly(true);
    m->setPlainText(QString::fromStdString(SpecifiersHelpText(specifiers)));
    return m;
}

}  // namespace

TValueFormatsForm::TValueFormatsForm(QWidget* parentForm)
    : TStylesForm(parentForm, {"TValueFormatsForm", "Форматы значений", &TAppFormEvents::OnChangeFormatsList, "Формат",
                               false, false, true, true}) {
    auto* lay = new QGridLayout(Editors());
    lay->setContentsMargins(0, 0, 0, 0);
    // The entry's index is the format type itself, 0 number, 1 date and time, 2 text, as
    // ShowFields sets the current index straight from FormatType.
    cbFormatType = FixedList(Editors(), {"числовой", "дата-время", "текст"});
    tePrefix = new QLineEdit(Editors());
    teSuffix = new QLineEdit(Editors());
    lay->addWidget(TextLabel(Editors(), "Тип:"), 0, 0);
    lay->addWidget(cbFormatType, 0, 1);
    lay->addWidget(TextLabel(Editors(), "Префикс:"), 1, 0);
    lay->addWidget(tePrefix, 1, 1);
    lay->addWidget(TextLabel(Editors(), "Суффикс:"), 2, 0);
    lay->addWidget(teSuffix, 2, 1);

    Pages = new QStackedWidget(Editors());
    // Page 0: numbers.
    auto* num = new QWidget;
    auto* ng = new QVBoxLayout(num);
    auto* ip = new QGroupBox(Tr(" Целая часть "), num);
    auto* ipg = new QGridLayout(ip);
    seIntegerDigits = new QSpinBox(ip);
    // The spin box limits what is shown, not what is stored: a format with 25 digits shows 20, and
    // since ShowFields blocks signals, the 25 stays until the user changes the box.
    seIntegerDigits->setRange(0, 20);
    chbThousands = new QCheckBox(Tr("Разделение тысяч"), ip);
    ipg->addWidget(TextLabel(ip, "Количество разрядов"), 0, 0);
    ipg->addWidget(seIntegerDigits, 0, 1);
    ipg->addWidget(chbThousands, 1, 0, 1, 2);
    auto* fp = new QGroupBox(Tr(" Дробная часть "), num);
    auto* fpg = new QGridLayout(fp);
    seDecimalDigits = new QSpinBox(fp);
    seDecimalDigits->setRange(0, 20);
    chbTrailingZeros = new QCheckBox(Tr("Нулевые младшие разряды"), fp);
    fpg->addWidget(TextLabel(fp, "Количество разрядов"), 0, 0);
    fpg->addWidget(seDecimalDigits, 0, 1);
    fpg->addWidget(chbTrailingZeros, 1, 0, 1, 2);
    chbScientific = new QCheckBox(Tr("Экспонента"), num);
    ng->addWidget(ip);
    ng->addWidget(fp);
    ng->addWidget(chbScientific);
    ng->addStretch();
    Pages->addWidget(num);
    // Page 1: date and time.
    auto* dt = new QWidget;
    auto* dg = new QVBoxLayout(dt);
    auto* date = new QGroupBox(Tr(" Дата "), dt);
    auto* dag = new QGridLayout(date);
    // In the date and time lists the index is the stored code and 0, the blank entry, leaves the
    // part unchosen. Picking the last entry here stores Days = 4, so entries must not be
    // reordered.
    cbDays = FixedList(date, {"", "число", "число 2 цифры", "день недели сокращ.", "день недели"});
    cbMonths = FixedList(date, {"", "1-2 цифры", "2 цифры", "название сокращённо", "название"});
    cbYears = FixedList(date, {"", "2 цифры", "4 цифры"});
    chbDateDelimeter = new QCheckBox(Tr("Использовать разделитель"), date);
    dag->addWidget(TextLabel(date, "День"), 0, 0);
    dag->addWidget(cbDays, 0, 1);
    dag->addWidget(TextLabel(date, "Месяц"), 1, 0);
    dag->addWidget(cbMonths, 1, 1);
    dag->addWidget(TextLabel(date, "Год"), 2, 0);
    dag->addWidget(cbYears, 2, 1);
    dag->addWidget(chbDateDelimeter, 3, 0, 1, 2);
    auto* time = new QGroupBox(Tr(" Время "), dt);
    auto* tig = new QGridLayout(time);
    cbHours = FixedList(time, {"", "1-2 цифры", "2 цифры"});
    cbMinutes = FixedList(time, {"", "1-2 цифры", "2 цифры"});
    cbSeconds = FixedList(time, {"", "1-2 цифры", "2 цифры"});
    chbTimeDelimeter = new QCheckBox(Tr("Использовать разделитель"), time);
    chbAM_PM = new QCheckBox(Tr("12-часовое представление"), time);
    tig->addWidget(TextLabel(time, "Часы"), 0, 0);
    tig->addWidget(cbHours, 0, 1);
    tig->addWidget(TextLabel(time, "Минуты"), 1, 0);
    tig->addWidget(cbMinutes, 1, 1);
    tig->addWidget(TextLabel(time, "Секунды"), 2, 0);
    tig->addWidget(cbSeconds, 2, 1);
    tig->addWidget(chbTimeDelimeter, 3, 0, 1, 2);
    tig->addWidget(chbAM_PM, 4, 0, 1, 2);
    dg->addWidget(date);
    dg->addWidget(time);
    dg->addStretch();
    Pages->addWidget(dt);
    // Page 2: the help texts of a custom format string.
    auto* help = new QWidget;
    auto* hg = new QVBoxLayout(help);
    mmNumeric = HelpText(help, NumberFormatSpecifiers());
    mmDateTime = HelpText(help, DateTimeFormatSpecifiers());
    hg->addWidget(mmNumeric);
    hg->addWidget(mmDateTime);
    Pages->addWidget(help);
    lay->addWidget(Pages, 3, 0, 1, 2);

    chbCustomString = new QCheckBox(Tr("Пользовательская строка формата"), Editors());
    teFormatString = new QLineEdit(Editors());
    // Read-only to begin with; ShowFields unlocks it when FFields says the string may be edited.
    teFormatString->setReadOnly(true);
    lay->addWidget(chbCustomString, 4, 0, 1, 2);
    lay->addWidget(teFormatString, 5, 0, 1, 2);
    ceInput = new QDoubleSpinBox(Editors());
    ceInput->setDecimals(3);
    // The range is widened before the value is set because a new QDoubleSpinBox ends at 99.99 and
    // would cut a larger sample down to that.
    ceInput->setRange(-1e12, 1e12);
    ceInput->setValue(SpecifierSampleNumber);
    deInput = new QDateEdit(QDate(2013, 1, 1), Editors());
    tmeInput = new QTimeEdit(QTime(12, 34, 56), Editors());
    tmeInput->setDisplayFormat("HH:mm:ss");
    teInput = new QLineEdit("text", Editors());
    auto* sample = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(ceInput), static_cast<QWidget*>(deInput), static_cast<QWidget*>(tmeInput),
                       static_cast<QWidget*>(teInput)})
        sample->addWidget(w);
    lay->addWidget(TextLabel(Editors(), "Пример:"), 6, 0);
    lay->addLayout(sample, 6, 1);
    teResult = new QLineEdit(Editors());
    teResult->setReadOnly(true);
    lay->addWidget(TextLabel(Editors(), "Результат:"), 7, 0);
    lay->addWidget(teResult, 7, 1);
    lay->setRowStretch(3, 1);

    // Makes a slot that changes one setting. It takes the member that holds the value and the
    // setter of the format, and leaves to Edit whether anything changed; SettingEdited runs only
    // if Edit returns true. The returned lambda holds copies, so it does not depend on the
    // constructor's locals.
    const auto onEdit = [this](QObject* editor, auto field, auto set) {
        return [this, editor, field, set](auto value) {
            using T = std::remove_cvref_t<decltype(std::declval<TValueFormatSettings>().*field)>;
            if (Fields().Edit(field, set, static_cast<T>(value))) SettingEdited(editor);
        };
    };
    // Connects an editor and passes the same editor on as the sender, so that Edited learns which
    // control was changed.
    const auto bind = [&](auto* editor, auto signal, auto field, auto set) {
        connect(editor, signal, this, onEdit(editor, field, set));
    };
    using S = TValueFormatSettings;
    using F = TValueFormat;
    // The lists use activated, which setCurrentIndex does not emit. The check boxes and spin boxes
    // below use toggled and valueChanged, which do fire on a change made by code, so ShowFields
    // has to block them.
    bind(cbDays, &QComboBox::activated, &S::Days, &F::SetDays);
    bind(cbMonths, &QComboBox::activated, &S::Months, &F::SetMonths);
    bind(cbYears, &QComboBox::activated, &S::Years, &F::SetYears);
    bind(cbHours, &QComboBox::activated, &S::Hours, &F::SetHours);
    bind(cbMinutes, &QComboBox::activated, &S::Minutes, &F::SetMinutes);
    bind(cbSeconds, &QComboBox::activated, &S::Seconds, &F::SetSeconds);
    bind(chbThousands, &QCheckBox::toggled, &S::Thousands, &F::SetThousands);
    bind(chbTrailingZeros, &QCheckBox::toggled, &S::TrailingZeros, &F::SetTrailingZeros);
    bind(chbScientific, &QCheckBox::toggled, &S::Scientific, &F::SetScientific);
    bind(chbDateDelimeter, &QCheckBox::toggled, &S::DateDelimeter, &F::SetDateDelimeter);
    bind(chbTimeDelimeter, &QCheckBox::toggled, &S::TimeDelimeter, &F::SetTimeDelimeter);
    bind(chbAM_PM, &QCheckBox::toggled, &S::AM_PM, &F::SetAM_PM);
    bind(seIntegerDigits, &QSpinBox::valueChanged, &S::IntegerDigits, &F::SetIntegerDigits);
    bind(seDecimalDigits, &QSpinBox::valueChanged, &S::DecimalDigits, &F::SetDecimalDigits);
    // textEdited fires for typing and not for setText, so a format string put in by ShowFields is
    // not read back as a custom one.
    connect(teFormatString, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (Fields().TypeFormatString(t.toStdString())) SettingEdited(teFormatString);
    });
    connect(cbFormatType, &QComboBox::activated, this, [this](int i) { FormatTypeChosen(i); });
    // clicked, unlike toggled, is not emitted by setChecked, so this handler runs for the user's
    // click alone.
    connect(chbCustomString, &QCheckBox::clicked, this, [this](bool on) { CustomStringClicked(on); });
    // The prefix and suffix feed the result and are stored by every write-back.
    connect(tePrefix, &QLineEdit::textChanged, this, [this](const QString& t) {
        Fields().TypePrefix(t.toStdString());
        UpdateResult();
    });
    connect(teSuffix, &QLineEdit::textChanged, this, [this](const QString& t) {
        Fields().TypeSuffix(t.toStdString());
        UpdateResult();
    });
    // The sample inputs change the result and nothing in the format. They need no blocking in
    // ShowFields, which shows or hides them but does not set their values.
    connect(teInput, &QLineEdit::textChanged, this, [this] { UpdateResult(); });
    connect(ceInput, &QDoubleSpinBox::valueChanged, this, [this] { UpdateResult(); });
    connect(deInput, &QDateEdit::dateChanged, this, [this] { UpdateResult(); });
    connect(tmeInput, &QTimeEdit::timeChanged, this, [this] { UpdateResult(); });
    resize(560, 560);
}

TNamedObjectsCollection* TValueFormatsForm::Collection() const {
    TStylesManager* sm = StylesManager();
    return sm ? &sm->ValueFormats : nullptr;
}

// Picks the first format of the collection, not the active one. Repeated calls on an empty
// collection return the same scratch object, so edits made to it are kept between calls.
std::shared_ptr<TNamedObject> TValueFormatsForm::ChooseSelected() const {
    TNamedObjectsCollection* c = Collection();
    if (!c) return nullptr;
    if (c->Count() > 0) return c->GetObjectByIndex(0);
    // An empty collection: the window edits a scratch format of its own.
    if (!FScratch) {
        FScratch = std::make_shared<TValueFormat>();
        FScratch->SetFormatType(ftText);
    }
    return FScratch;
}

// Returns the format to be added under the given name, either the scratch one or a copy of the
// selected one.
std::shared_ptr<TNamedObject> TValueFormatsForm::MakeStyle(const std::string& Name) {
    TNamedObjectsCollection* c = Collection();
    std::shared_ptr<TValueFormat> f;
    if (c && c->Count() == 0 && FScratch) {
        // The format edited so far becomes the first of the collection.
        f = std::move(FScratch);
        // Stores what the fields still hold, such as a typed prefix, before the format is named.
        // The move above has emptied FScratch, so if the collection becomes empty again,
        // ChooseSelected starts a fresh one.
        Fields().WriteBack(Format());
    } else {
        // Cloned so that later edits of the new format do not reach the selected one; with no
        // format selected it starts from a default one.
        f = Format() ? std::static_pointer_cast<TValueFormat>(Format()->Clone()) : std::make_shared<TValueFormat>();
    }
    f->SetName(Name);
    return f;
}

// Follows the collection's active format. If there is none, the current selection stays, so the
// window does not lose the format it is editing.
void TValueFormatsForm::ChangeFormat() {
    TNamedObjectsCollection* c = Collection();
    if (!c || !c->ActiveObject()) return;
    FSelectedStyle = c->ActiveObject();
    UpdateForm();
}

TValueFormatFields& TValueFormatsForm::Fields() {
    // The selected format may have changed since it was last shown.
    FFields.SetFormat(Format());
    return FFields;
}

// UpdateResult ends in ShowFields, so this call also fills the editors from the settings just
// loaded.
void TValueFormatsForm::ShowStyle() {
    FFields.Show(Format());
    UpdateResult();
}

namespace {

// A line edit takes only a text it does not show, so that typing keeps its place.
void ShowText(QLineEdit& e, const std::string& text) {
    const QString t = QString::fromStdString(text);
    // setText moves the cursor to the end even when the text is the same. Since each keystroke in
    // the prefix comes back here through UpdateResult, the comparison keeps the cursor in the
    // middle of a word.
    if (e.text() != t) e.setText(t);
}

}  // namespace

// Copies FFields into the editors. The page is switched even without a format; everything else is
// skipped then.
void TValueFormatsForm::ShowFields() {
    Pages->setCurrentIndex(FFields.Page());
    // Without a format the editors keep what they show.
    if (!FFields.Format()) return;
    const TValueFormatSettings& s = FFields.Shown();
    // Without the blockers, setting the prefix would emit textChanged and run UpdateResult and
    // this method again, while a check box or spin box would send a half-shown state back as an
    // edit.
    const QSignalBlocker b1(cbFormatType), b2(tePrefix), b3(teSuffix), b4(chbCustomString), b5(teFormatString),
        b6(seIntegerDigits), b7(seDecimalDigits), b8(chbThousands), b9(chbTrailingZeros), b10(chbScientific),
        b11(cbDays), b12(cbMonths), b13(cbYears), b14(cbHours), b15(cbMinutes), b16(cbSeconds), b17(chbDateDelimeter),
        b18(chbTimeDelimeter), b19(chbAM_PM);
    cbFormatType->setCurrentIndex(s.FormatType);
    ShowText(*tePrefix, s.Prefix);
    ShowText(*teSuffix, s.Suffix);
    chbCustomString->setChecked(s.CustomString);
    ShowText(*teFormatString, s.FormatString);
    teFormatString->setReadOnly(!FFields.FormatStringEditable());
    mmNumeric->setVisible(FFields.NumericHelp());
    mmDateTime->setVisible(FFields.DateTimeHelp());
    seIntegerDigits->setValue(s.IntegerDigits);
    seDecimalDigits->setValue(s.DecimalDigits);
    chbThousands->setChecked(s.Thousands);
    chbTrailingZeros->setChecked(s.TrailingZeros);
    chbScientific->setChecked(s.Scientific);
    cbDays->setCurrentIndex(s.Days);
    cbMonths->setCurrentIndex(s.Months);
    cbYears->setCurrentIndex(s.Years);
    cbHours->setCurrentIndex(s.Hours);
    cbMinutes->setCurrentIndex(s.Minutes);
    cbSeconds->setCurrentIndex(s.Seconds);
    chbDateDelimeter->setChecked(s.DateDelimeter);
    chbTimeDelimeter->setChecked(s.TimeDelimeter);
    chbAM_PM->setChecked(s.AM_PM);
    // The kind of sample decides which inputs are visible: one for a number or a text, two, the
    // date and the time, for a date-time format.
    const TFormatType kind = FFields.SampleKind();
    ceInput->setVisible(kind == ftNumerical);
    deInput->setVisible(kind == ftDateTime);
    tmeInput->setVisible(kind == ftDateTime);
    teInput->setVisible(kind == ftText);
    ShowText(*teResult, FFields.Result());
}

// Runs after a setting has changed. The format string is brought up to date first so that
// UpdateResult shows it together with the new result, and Edited comes last, when the window is
// consistent. FFields is used directly because the slots that call this have just gone through
// Fields().
void TValueFormatsForm::SettingEdited(QObject* sender) {
    if (Updating) return;
    FFields.ShowFormatString();
    UpdateResult();
    Edited(sender);
}

// Changing the type can change the page and the sample input; both follow from the ShowFields call
// at the end of UpdateResult.
void TValueFormatsForm::FormatTypeChosen(int kind) {
    Fields().ChooseKind(kind);
    CheckStyle();
    UpdateResult();
}

// Nothing happens if the fields refuse the change. Switching on refills the whole form, while
// switching off needs just the style check and the result.
void TValueFormatsForm::CustomStringClicked(bool on) {
    if (!Fields().SetCustomString(on)) return;
    if (on) {
        UpdateForm();
    } else {
        CheckStyle();
        UpdateResult();
    }
    // Reported here for both branches, after the window is up to date; during a refill it stays
    // silent.
    if (OnEdit && !Updating) OnEdit(chbCustomString);
}

// Gathers the sample as a number, the date and time parts, and a text, whichever kind is in use.
// With the values set in the constructor the parts are 2013, 1, 1, 12, 34, 56 and a constant 0.
// ShowFields must come after, as it puts the computed result on screen.
void TValueFormatsForm::UpdateResult() {
    const QDate d = deInput->date();
    const QTime t = tmeInput->time();
    Fields().UpdateResult({ceInput->value(),
                           {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), 0},
                           teInput->text().toStdString()});
    ShowFields();
}

}  // namespace cvp
