// The value formats window: the scratch format of an empty drawing, the write-back of the
// window's settings, a format string of the user's own with its result, and the text result.
#include "StyleWindowsSupport.h"

#include "engine/forms/styles/FormValueFormats.h"
#include "tests/engine/annotation/LengthFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

namespace cvp::test {
namespace {

class ValueFormatsWindowTest : public StyleWindowsTest {
protected:
    TValueFormatsForm& Window() { return Open<TValueFormatsForm>("TValueFormatsForm"); }
    // A numerical format "Длина" with two decimals, accepted, in the drawing.
    std::shared_ptr<TValueFormat> AddLength() {
        auto f = std::make_shared<TValueFormat>("Длина", LengthFormatSettings());
        f->Accept();
        sm().ValueFormats.AddObject(f);
        return f;
    }
};

TEST_F(ValueFormatsWindowTest, AnEmptyDrawingEditsAScratchFormatThatNewAdds) {
    auto& w = Window();
    EXPECT_EQ(w.RowCount(), 0);
    EXPECT_FALSE(w.SaveBtn->isEnabled() || w.DeleteBtn->isEnabled() || w.RestoreBtn->isEnabled());
    ASSERT_TRUE(w.Format());
    EXPECT_EQ(sm().ValueFormats.Count(), 0);
    // Edit the scratch: a number with three decimals.
    w.cbFormatType->setCurrentIndex(ftNumerical);
    w.FormatTypeChosen(ftNumerical);
    w.seIntegerDigits->setValue(1);
    w.seDecimalDigits->setValue(3);
    w.chbTrailingZeros->setChecked(true);
    EXPECT_EQ(w.teResult->text().toStdString(), "12345.678");
    w.DeleteBtnClick();
    w.RestoreBtnClick();
    EXPECT_EQ(sm().ValueFormats.Count(), 0);
    w.NewBtnClick();
    ASSERT_EQ(sm().ValueFormats.Count(), 1);
    const auto f = sm().ValueFormats.GetFormat("Формат1");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->FormatType(), ftNumerical);
    EXPECT_EQ(f->FormatString(), "0.000");
    EXPECT_EQ(RowText(w, 0), "Формат1");
    // A second New copies the shown format.
    w.NewBtnClick();
    EXPECT_EQ(sm().ValueFormats.GetFormat("Формат2")->FormatString(), "0.000");
}

TEST_F(ValueFormatsWindowTest, AnotherKindRewritesTheWholeRecord) {
    const auto f = AddLength();
    auto& w = Window();
    ASSERT_EQ(w.Format(), f.get());
    EXPECT_EQ(w.teResult->text().toStdString(), "12345.68 мм");
    w.cbFormatType->setCurrentIndex(ftDateTime);
    w.FormatTypeChosen(ftDateTime);
    EXPECT_EQ(f->FormatType(), ftDateTime);
    EXPECT_EQ(f->Settings().DecimalDigits, 0);
    EXPECT_FALSE(f->Settings().TrailingZeros);
    EXPECT_EQ(f->Suffix(), " мм");
    EXPECT_EQ(w.Pages->currentIndex(), 1);
    // Modified, not new: blue, Save and Restore on; Restore brings the number back.
    EXPECT_TRUE(RowBlue(w, 0));
    EXPECT_TRUE(w.SaveBtn->isEnabled() && w.RestoreBtn->isEnabled());
    w.RestoreBtnClick();
    EXPECT_EQ(f->FormatType(), ftNumerical);
    EXPECT_EQ(f->FormatString(), "0.00");
    EXPECT_EQ(w.teResult->text().toStdString(), "12345.68 мм");
}

TEST_F(ValueFormatsWindowTest, AFormatStringOfTheUsersOwnDrivesTheResult) {
    const auto f = AddLength();
    auto& w = Window();
    w.chbCustomString->setChecked(true);
    w.CustomStringClicked(true);
    EXPECT_FALSE(w.teFormatString->isReadOnly());
    EXPECT_EQ(w.Pages->currentIndex(), 2);
    EXPECT_TRUE(w.mmNumeric->isVisibleTo(&w));
    EXPECT_FALSE(w.mmDateTime->isVisibleTo(&w));
    w.teFormatString->setText("#,##0.0");
    emit w.teFormatString->textEdited("#,##0.0");
    EXPECT_EQ(f->FormatString(), "#,##0.0");
    EXPECT_EQ(w.teResult->text().toStdString(), "12,345.7 мм");
    // Another kind with a custom string stores only the string: the kind stays.
    w.cbFormatType->setCurrentIndex(ftText);
    w.FormatTypeChosen(ftText);
    EXPECT_EQ(f->FormatType(), ftNumerical);
    w.cbFormatType->setCurrentIndex(ftNumerical);
    w.FormatTypeChosen(ftNumerical);
    // Cleared: the string is derived from the settings again and is read-only.
    w.chbCustomString->setChecked(false);
    w.CustomStringClicked(false);
    EXPECT_TRUE(w.teFormatString->isReadOnly());
    EXPECT_EQ(f->FormatString(), "0.00");
}

TEST_F(ValueFormatsWindowTest, ATextFormatJoinsPrefixSampleAndSuffix) {
    auto& w = Window();
    w.cbFormatType->setCurrentIndex(ftText);
    w.FormatTypeChosen(ftText);
    w.tePrefix->setText("<");
    w.teSuffix->setText(">");
    w.teInput->setText("пример");
    EXPECT_EQ(w.teResult->text().toStdString(), "<пример>");
}

}  // namespace
}  // namespace cvp::test
