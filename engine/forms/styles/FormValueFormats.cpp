#include "engine/forms/styles/FormValueFormats.h"

#include "engine/annotation/FormatSpecifiers.h"
#include "engine/annotation/StylesManager.h"
#include "engine/forms/styles/StyleControls.h"
#include "infrastructure/uloc.h"
#include "platform/DateTime.h"
#include "infrastructure/QtText.h"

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

namespace cvp {

namespace {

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
    teFormatString->setReadOnly(true);
    lay->addWidget(chbCustomString, 4, 0, 1, 2);
    lay->addWidget(teFormatString, 5, 0, 1, 2);
    ceInput = new QDoubleSpinBox(Editors());
    ceInput->setDecimals(3);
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

    const auto onList = [this](QComboBox* cb, void (TValueFormat::*set)(std::uint8_t)) {
        connect(cb, &QComboBox::activated, this, [this, cb, set](int i) {
            if (!Format()) return;
            (Format()->*set)(static_cast<std::uint8_t>(i));
            SettingEdited(cb);
        });
    };
    onList(cbDays, &TValueFormat::SetDays);
    onList(cbMonths, &TValueFormat::SetMonths);
    onList(cbYears, &TValueFormat::SetYears);
    onList(cbHours, &TValueFormat::SetHours);
    onList(cbMinutes, &TValueFormat::SetMinutes);
    onList(cbSeconds, &TValueFormat::SetSeconds);
    const auto onCheck = [this](QCheckBox* b, void (TValueFormat::*set)(bool)) {
        connect(b, &QCheckBox::toggled, this, [this, b, set](bool on) {
            if (!Format()) return;
            (Format()->*set)(on);
            SettingEdited(b);
        });
    };
    onCheck(chbThousands, &TValueFormat::SetThousands);
    onCheck(chbTrailingZeros, &TValueFormat::SetTrailingZeros);
    onCheck(chbScientific, &TValueFormat::SetScientific);
    onCheck(chbDateDelimeter, &TValueFormat::SetDateDelimeter);
    onCheck(chbTimeDelimeter, &TValueFormat::SetTimeDelimeter);
    onCheck(chbAM_PM, &TValueFormat::SetAM_PM);
    const auto onSpin = [this](QSpinBox* e, void (TValueFormat::*set)(std::uint8_t)) {
        connect(e, &QSpinBox::valueChanged, this, [this, e, set](int v) {
            if (!Format()) return;
            (Format()->*set)(static_cast<std::uint8_t>(v));
            SettingEdited(e);
        });
    };
    onSpin(seIntegerDigits, &TValueFormat::SetIntegerDigits);
    onSpin(seDecimalDigits, &TValueFormat::SetDecimalDigits);
    connect(teFormatString, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!Format() || !Format()->Settings().CustomString) return;
        Format()->SetFormatString(t.toStdString());
        SettingEdited(teFormatString);
    });
    connect(cbFormatType, &QComboBox::activated, this, [this](int i) { FormatTypeChosen(i); });
    connect(chbCustomString, &QCheckBox::clicked, this, [this](bool on) { CustomStringClicked(on); });
    // The prefix and suffix feed the result and are stored by every write-back.
    for (QLineEdit* e : {tePrefix, teSuffix, teInput})
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateResult(); });
    connect(ceInput, &QDoubleSpinBox::valueChanged, this, [this] { UpdateResult(); });
    connect(deInput, &QDateEdit::dateChanged, this, [this] { UpdateResult(); });
    connect(tmeInput, &QTimeEdit::timeChanged, this, [this] { UpdateResult(); });
    resize(560, 560);
}

TNamedObjectsCollection* TValueFormatsForm::Collection() const {
    TStylesManager* sm = StylesManager();
    return sm ? &sm->ValueFormats : nullptr;
}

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

std::shared_ptr<TNamedObject> TValueFormatsForm::MakeStyle(const std::string& Name) {
    TNamedObjectsCollection* c = Collection();
    std::shared_ptr<TValueFormat> f;
    if (c && c->Count() == 0 && FScratch) {
        // The format edited so far becomes the first of the collection.
        f = std::move(FScratch);
        WriteBack();
    } else {
        f = Format() ? std::static_pointer_cast<TValueFormat>(Format()->Clone()) : std::make_shared<TValueFormat>();
    }
    f->SetName(Name);
    return f;
}

void TValueFormatsForm::ChangeFormat() {
    TNamedObjectsCollection* c = Collection();
    if (!c || !c->ActiveObject()) return;
    FSelectedStyle = c->ActiveObject();
    UpdateForm();
}

void TValueFormatsForm::ShowSampleEditor(TFormatType kind) {
    ceInput->setVisible(kind == ftNumerical);
    deInput->setVisible(kind == ftDateTime);
    tmeInput->setVisible(kind == ftDateTime);
    teInput->setVisible(kind == ftText);
}

void TValueFormatsForm::ShowStyle() {
    const TValueFormatSettings& s = Format()->Settings();
    const QSignalBlocker b1(seIntegerDigits), b2(seDecimalDigits), b3(tePrefix), b4(teSuffix);
    cbFormatType->setCurrentIndex(s.FormatType);
    Pages->setCurrentIndex(s.FormatType == ftText ? 2 : s.FormatType);
    tePrefix->setText(QString::fromStdString(s.Prefix));
    teSuffix->setText(QString::fromStdString(s.Suffix));
    chbCustomString->setChecked(s.CustomString);
    teFormatString->setText(QString::fromStdString(s.FormatString));
    teFormatString->setReadOnly(!s.CustomString);
    if (s.CustomString) {
        Pages->setCurrentIndex(2);
        mmNumeric->setVisible(s.FormatType == ftNumerical);
        mmDateTime->setVisible(s.FormatType == ftDateTime);
    } else if (s.FormatType == ftNumerical) {
        seIntegerDigits->setValue(s.IntegerDigits);
        seDecimalDigits->setValue(s.DecimalDigits);
        chbThousands->setChecked(s.Thousands);
        chbTrailingZeros->setChecked(s.TrailingZeros);
        chbScientific->setChecked(s.Scientific);
    } else if (s.FormatType == ftDateTime) {
        cbDays->setCurrentIndex(s.Days);
        cbMonths->setCurrentIndex(s.Months);
        cbYears->setCurrentIndex(s.Years);
        cbHours->setCurrentIndex(s.Hours);
        cbMinutes->setCurrentIndex(s.Minutes);
        cbSeconds->setCurrentIndex(s.Seconds);
        chbDateDelimeter->setChecked(s.DateDelimeter);
        chbTimeDelimeter->setChecked(s.TimeDelimeter);
        chbAM_PM->setChecked(s.AM_PM);
    }
    if (!s.CustomString) {
        mmNumeric->setVisible(false);
        mmDateTime->setVisible(false);
    }
    ShowSampleEditor(s.FormatType);
    UpdateResult();
}

void TValueFormatsForm::SettingEdited(QObject* sender) {
    if (Updating) return;
    teFormatString->setText(QString::fromStdString(Format()->FormatString()));
    UpdateResult();
    Edited(sender);
}

void TValueFormatsForm::WriteBack() {
    TValueFormat* f = Format() ? Format() : FScratch.get();
    if (!f) return;
    const auto kind = static_cast<TFormatType>(std::max(0, cbFormatType->currentIndex()));
    if (chbCustomString->isChecked()) {
        f->SetFormatString(teFormatString->text().toStdString());
        return;
    }
    TValueFormatSettings s;
    s.FormatType = kind;
    s.Prefix = tePrefix->text().toStdString();
    s.Suffix = teSuffix->text().toStdString();
    if (kind == ftNumerical) {
        s.IntegerDigits = static_cast<std::uint8_t>(seIntegerDigits->value());
        s.DecimalDigits = static_cast<std::uint8_t>(seDecimalDigits->value());
        s.Thousands = chbThousands->isChecked();
        s.TrailingZeros = chbTrailingZeros->isChecked();
        s.Scientific = chbScientific->isChecked();
    } else if (kind == ftDateTime) {
        s.Days = static_cast<std::uint8_t>(cbDays->currentIndex());
        s.Months = static_cast<std::uint8_t>(cbMonths->currentIndex());
        s.Years = static_cast<std::uint8_t>(cbYears->currentIndex());
        s.Hours = static_cast<std::uint8_t>(cbHours->currentIndex());
        s.Minutes = static_cast<std::uint8_t>(cbMinutes->currentIndex());
        s.Seconds = static_cast<std::uint8_t>(cbSeconds->currentIndex());
        s.DateDelimeter = chbDateDelimeter->isChecked();
        s.TimeDelimeter = chbTimeDelimeter->isChecked();
        s.AM_PM = chbAM_PM->isChecked();
    }
    f->SetSettings(s);
    teFormatString->setText(QString::fromStdString(f->FormatString()));
}

void TValueFormatsForm::FormatTypeChosen(int kind) {
    Pages->setCurrentIndex(chbCustomString->isChecked() ? 2 : std::clamp(kind, 0, 2));
    if (kind == ftText && !chbCustomString->isChecked()) Pages->setCurrentIndex(2);
    WriteBack();
    if (Format()) ShowSampleEditor(Format()->FormatType());
    CheckStyle();
    UpdateResult();
}

void TValueFormatsForm::CustomStringClicked(bool on) {
    if (!Format()) return;
    Format()->SetCustomString(on);
    if (on) {
        UpdateForm();
    } else {
        Pages->setCurrentIndex(Format()->FormatType() == ftText ? 2 : Format()->FormatType());
        mmNumeric->setVisible(false);
        mmDateTime->setVisible(false);
        WriteBack();
        teFormatString->setReadOnly(true);
        CheckStyle();
        UpdateResult();
    }
    if (OnEdit && !Updating) OnEdit(chbCustomString);
}

void TValueFormatsForm::UpdateResult() {
    const TValueFormat* f = Format();
    if (!f) return;
    if (!f->Settings().CustomString) teFormatString->setText(QString::fromStdString(f->FormatString()));
    const std::string fmt = teFormatString->text().toStdString();
    const std::string pre = tePrefix->text().toStdString(), suf = teSuffix->text().toStdString();
    std::string body;
    try {
        switch (f->FormatType()) {
            case ftNumerical: body = FormatFloat(fmt, ceInput->value(), InvariantValueFormatLocale()); break;
            case ftDateTime: {
                const QDate d = deInput->date();
                const QTime t = tmeInput->time();
                body = FormatDateTime(
                    fmt, EncodeDateTime({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), 0}),
                    InvariantValueFormatLocale());
                break;
            }
            default: body = teInput->text().toStdString(); break;
        }
    } catch (const std::exception&) {
        // A format string being typed may not be one yet.
        body = std::string(1, '?');
    }
    teResult->setText(QString::fromStdString(pre + body + suf));
}

}  // namespace cvp
