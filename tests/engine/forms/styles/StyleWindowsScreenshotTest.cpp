// Every style window as a user sees it, with a few styles of a drawing and the real glyph
// source, kept as artefacts (<build>/artefacts/styles/<class>.png).
#include "StyleWindowsSupport.h"

#include "engine/forms/PColorPicker.h"
#include "engine/forms/styles/FormColorTable.h"
#include "engine/forms/styles/FormTableCellStyles.h"
#include "engine/forms/styles/StyleControls.h"
#include "tests/support/Artefacts.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <set>

namespace cvp::test {
namespace {

// The number of distinct colours of the picture: a blank or single-colour window has one or two.
int Colours(const QImage& img) {
    std::set<QRgb> seen;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) seen.insert(img.pixel(x, y));
    return static_cast<int>(seen.size());
}

class StyleWindowsScreenshotTest : public StyleWindowsTest {
protected:
    void SetUp() override {
        StyleWindowsTest::SetUp();
        TFontSettings fs = TTxtStyle::DefaultSettings();
        fs.FixedColor = true;
        fs.TextColor = 4;
        sm().TextStyles.AddObject(std::make_shared<TTxtStyle>("Заголовок", fs));
        sm().DimensionStyles.AddObject(
            std::make_shared<TDimensionStyle>("Размеры", TDimensionStyle::DefaultSettings()));
        sm().CalloutStyles.AddObject(std::make_shared<TCalloutStyle>("Выноски", TCalloutStyle::DefaultSettings()));
        TTableCellSettings cs = TTableCellStyle().Settings();
        cs.Filled = true;
        cs.FillColor = 2;
        cs.TxtStyle = "Заголовок";
        cs.TextAlignmentH = haCenter;
        cs.TextAlignmentV = vaCenter;
        cs.InsideBorders[0] = {true, {1, 1, 2, 0xEEEE}};
        sm().TableCellStyles.AddObject(std::make_shared<TTableCellStyle>("Шапка", cs));
        TTableSettings ts;
        ts.HeaderStyle = "Шапка";
        sm().TableStyles.AddObject(std::make_shared<TTableStyle>("Ведомость", ts));
        TValueFormatSettings vs;
        vs.FormatType = ftNumerical;
        vs.IntegerDigits = 1;
        vs.DecimalDigits = 2;
        sm().ValueFormats.AddObject(std::make_shared<TValueFormat>("Длина", vs));
        App->AppStyles.LineStyles.push_back({"Style1", "Редкий пунктир", 0x0F0F, 0xFFFF, 1});
    }
    void Keep(QWidget& w, const std::string& name) {
        w.show();
        QApplication::processEvents();
        const QImage img = w.grab().toImage();
        ASSERT_FALSE(img.isNull()) << name;
        EXPECT_GT(Colours(img), 8) << name;
        ASSERT_TRUE(img.save(QString::fromStdString(ArtefactPath("styles/" + name + ".png").string())));
    }
    // The real glyphs of the fonts on the machine.
    TGlyphSourceScope real{nullptr};
};

TEST_F(StyleWindowsScreenshotTest, EveryWindowShowsItsStyles) {
    for (const std::string& cls : StyleToolWindowClasses()) {
        auto* w = dynamic_cast<QWidget*>(App->GetDialogForm(cls, true));
        ASSERT_TRUE(w) << cls;
        if (auto* s = dynamic_cast<TStylesForm*>(w)) {
            w->show();
            if (s->RowCount() > 1) s->StylesTLFocusedNodeChanged(1);
        }
        Keep(*w, cls);
    }
    TFormCT ct(Ui);
    TPColorPicker picker;
    picker.SetColorTable(sm().ColorTable);
    ct.InitForm(picker);
    picker.MouseDown(2 + 3 * 15 + 7, 2 + 1 * 15 + 7);
    Keep(ct, "TFormCT");
}

TEST_F(StyleWindowsScreenshotTest, TheCellPreviewDrawsTheWordWithTheCellsColours) {
    auto& w = Open<TTableCellStylesForm>("TTableCellStylesForm");
    w.StylesTLFocusedNodeChanged(1);
    QImage img(224, 80, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        w.PaintPreview(p);
    }
    ASSERT_TRUE(img.save(QString::fromStdString(ArtefactPath("styles/cell-preview.png").string())));
    // The fill of entry 2 in the cells, the word's text colour (black) inside the left upper cell,
    // and the dashed inside border between the columns.
    const QColor fill = TableColor(sm().ColorTable[2], true);
    EXPECT_EQ(QColor(img.pixel(40, 13)), fill);
    int dark = 0;
    for (int y = 10; y < 40; ++y)
        for (int x = 37; x < 112; ++x)
            if (qGray(img.pixel(x, y)) < 60) ++dark;
    EXPECT_GT(dark, 20);
    int gaps = 0;
    for (int y = 12; y < 68; ++y)
        if (QColor(img.pixel(112, y)) == fill) ++gaps;
    EXPECT_GT(gaps, 5);
}

}  // namespace
}  // namespace cvp::test
