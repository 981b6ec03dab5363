// The colour palette: shades in HSV by value and saturation, the swatch picture blended into the
// background, the palettes of the two forms, and the popup's one choice.
#include "FrameTestSupport.h"

#include "planner/reports/CvP.GUI.PopupColorSelector.h"

#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace cvp {
namespace {

// Packs red into the low byte, green into the next and blue above them, so Rgb(255, 128, 0) is
// 0x0080FF. The parts are not masked: each must lie in 0..255, or it spills into its neighbour.
constexpr TColor Rgb(int r, int g, int b) { return static_cast<TColor>(r | (g << 8) | (b << 16)); }

TEST(Palette, ShadesFollowValueAndSaturation) {
    const struct {
        TColor color;
        std::array<double, 5> percents;
    } cases[] = {
        {Rgb(0, 0, 0), {50, 35, 25, 15, 5}},              // V < 0.08: lighter
        {Rgb(255, 255, 255), {-5, -15, -25, -35, -50}},   // bright, S ≤ 0.05: darker
        {Rgb(230, 240, 250), {-10, -25, -50, -75, -90}},  // bright, S = 0.08
        {Rgb(255, 0, 0), {80, 60, 40, -25, -50}},
    };
    // On failure the colour prints in hex with blue first: pure red shows as ff, pure blue as
    // ff0000.
    for (const auto& c : cases) EXPECT_EQ(Palette::ShadePercents(c.color), c.percents) << std::hex << c.color;

    // A positive percent on a saturated colour cuts S: blue at 80 keeps S = 0.2, so its red and
    // green rise to 255 * (1 - 0.2) = 204.
    const struct {
        TColor color;
        double percent;
        TColor shaded;
    } shades[] = {
        {Rgb(255, 0, 0), 50, Rgb(255, 128, 128)},                                                 // S halves, V stays 1
        {Rgb(255, 0, 0), -50, Rgb(128, 0, 0)},                                                    // V halves, S stays 1
        {Rgb(0, 0, 0), 50, Rgb(128, 128, 128)},                                                   // S 0 stays 0
        {Rgb(255, 255, 255), -50, Rgb(128, 128, 128)}, {Rgb(0, 0, 255), 80, Rgb(204, 204, 255)},  // the hue is kept
    };
    for (const auto& s : shades)
        EXPECT_EQ(Palette::Shade(s.color, s.percent), s.shaded) << std::hex << s.color << " " << s.percent;
}

TEST(Palette, SwatchCornersShowTheBackgroundAndHalvesRoundToEven) {
    test::EnsureFrameApplication();
    // Under a black swatch only the background contributes, so a mask of 25 leaves a quarter of
    // each channel, landing exactly on halves.
    const TColor background = Rgb(2, 6, 10);
    QImage swatch = Palette::SwatchImage(Rgb(0, 0, 0), background);
    ASSERT_EQ(swatch.size(), QSize(20, 20));
    for (QPoint corner : {QPoint(0, 0), QPoint(19, 0), QPoint(0, 19), QPoint(19, 19), QPoint(1, 0), QPoint(0, 1)})
        EXPECT_EQ(swatch.pixel(corner), qRgb(2, 6, 10)) << corner.x() << "," << corner.y();
    EXPECT_EQ(swatch.pixel(10, 10), qRgb(0, 0, 0));
    // Mask 25 at (4, 0): 0.5, 1.5 and 2.5 go to the even neighbours 0, 2 and 2.
    EXPECT_EQ(Palette::MaskAt(4, 0), 25);
    EXPECT_EQ(swatch.pixel(4, 0), qRgb(0, 2, 2));
    // (15, 19) is (4, 0) mirrored both ways in a 20-pixel square: 19 - 4 and 19 - 0.
    EXPECT_EQ(swatch.pixel(15, 19), swatch.pixel(4, 0)) << "symmetric about both axes";
}

TEST(Palette, PopupRowsAndOneChoice) {
    test::EnsureFrameApplication();
    // Created with new because the popup deletes itself after a choice; `pastel` below is never
    // shown or clicked, so it can live on the stack.
    auto* popup = new TPopupColorSelectorForm;
    popup->SetFlowColors(true);
    popup->Init();
    // Ten base colours, ten of the second row and five shades of each base colour. Asserted, since
    // the indexes below reach 69.
    ASSERT_EQ(popup->Swatches().size(), 70u);
    EXPECT_EQ(TAdditionalPanelsForm::SwatchColor(*popup->Swatches()[0]), Rgb(255, 0, 0)) << "first base colour";
    EXPECT_EQ(TAdditionalPanelsForm::SwatchColor(*popup->Swatches()[10]), Rgb(78, 165, 255)) << "flow colours";
    EXPECT_EQ(TAdditionalPanelsForm::SwatchColor(*popup->Swatches()[20]), Palette::Shade(Rgb(255, 0, 0), 80));
    EXPECT_EQ(TAdditionalPanelsForm::SwatchColor(*popup->Swatches()[69]), Palette::Shade(Rgb(128, 0, 128), -50));

    TPopupColorSelectorForm pastel;
    pastel.Init();
    EXPECT_EQ(TAdditionalPanelsForm::SwatchColor(*pastel.Swatches()[10]), Palette::Pastel(Rgb(255, 0, 0)));
    // Keeps the check above from passing if Pastel merely returned its input.
    EXPECT_NE(Palette::Pastel(Rgb(255, 0, 0)), Rgb(255, 0, 0));

    std::vector<TColor> chosen;
    popup->OnColorSelect = [&](QObject* sender, TColor color) {
        EXPECT_EQ(sender, popup);
        chosen.push_back(color);
    };
    popup->ShowAt(QPoint(100, 100));
    test::Screenshot(*popup, "colour-popup");
    // QPointer turns null when the form is destroyed, so the deletion can be checked without
    // touching freed memory.
    QPointer<TPopupColorSelectorForm> alive(popup);
    QLabel* swatch = popup->Swatches()[13];
    popup->SwatchClick(*swatch);
    // The form still exists here, as its deletion waits for the deferred event sent below; the
    // second click must add nothing to `chosen`.
    popup->SwatchClick(*swatch);
    EXPECT_EQ(chosen, (std::vector<TColor>{Rgb(255, 118, 0)})) << "one choice per popup";
    // No event loop runs in the test, so pending deferred deletions are delivered by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "the popup freed itself";

    auto* dismissed = new TPopupColorSelectorForm;
    dismissed->Init();
    dismissed->OnColorSelect = [&](QObject*, TColor color) { chosen.push_back(color); };
    dismissed->ShowAt(QPoint(10, 10));
    dismissed->close();  // what losing activation does
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The one entry is the first popup's choice; the dismissed form shares the vector and would
    // have made it two.
    EXPECT_EQ(chosen.size(), 1u) << "closed without a choice";
}

}  // namespace
}  // namespace cvp
