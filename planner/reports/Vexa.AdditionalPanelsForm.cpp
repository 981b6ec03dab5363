#include "planner/reports/Vexa.AdditionalPanelsForm.h"

#include "planner/kit/KitStyle.h"

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace cvp {

namespace {

int Red(TColor c) { return c & 0xFF; }
int Green(TColor c) { return (c >> 8) & 0xFF; }
int Blue(TColor c) { return (c >> 16) & 0xFF; }

struct THsv {
    double H = 0, S = 0, V = 0;  // H in 0..360
};

THsv ToHsv(TColor c) {
    const double r = Red(c) / 255.0, g = Green(c) / 255.0, b = Blue(c) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    THsv out;
    out.V = mx;
    out.S = mx > 0 ? d / mx : 0;
    if (d > 0) {
        if (mx == r)
            out.H = 60 * std::fmod((g - b) / d + 6, 6.0);
        else if (mx == g)
            out.H = 60 * ((b - r) / d + 2);
        else
            out.H = 60 * ((r - g) / d + 4);
    }
    return out;
}

int Byte(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

TColor FromHsv(const THsv& c) {
    const double chroma = c.V * c.S;
    const double h = c.H / 60;
    const double x = chroma * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h) % 6) {
        case 0: r = chroma, g = x; break;
        case 1: r = x, g = chroma; break;
        case 2: g = chroma, b = x; break;
        case 3: g = x, b = chroma; break;
        case 4: r = x, b = chroma; break;
        default: r = chroma, b = x; break;
    }
    const double m = c.V - chroma;
    return Rgb(Byte(r + m), Byte(g + m), Byte(b + m));
}

constexpr double kShades[16] = {80, 60, 50, 40, 35, 25, 15, 5, -5, -10, -15, -25, -35, -50, -75, -90};

constexpr int kCorner[6][6] = {{100, 100, 85, 55, 25, 6}, {100, 60, 25, 0, 0, 0}, {85, 25, 0, 0, 0, 0},
                               {55, 0, 0, 0, 0, 0},       {25, 0, 0, 0, 0, 0},    {6, 0, 0, 0, 0, 0}};

}  // namespace

namespace Palette {

TColor Shade(TColor color, double percent) {
    THsv c = ToHsv(color);
    if (percent >= 0) {
        if (c.S != 0) c.S -= c.S * percent / 100;
        c.V += (1 - c.V) * percent / 100;
    } else {
        const double q = -percent;
        if (c.S != 0) c.S += (1 - c.S) * q / 100;
        c.V -= c.V * q / 100;
    }
    return FromHsv(c);
}

std::array<double, 5> ShadePercents(TColor color) {
    const THsv c = ToHsv(color);
    std::array<int, 5> idx;
    if (c.V < 0.08)
        idx = {2, 4, 5, 6, 7};
    else if (c.V > 0.8 && c.S < 0.15 && c.S > 0.05)
        idx = {9, 11, 13, 14, 15};
    else if (c.V > 0.8 && c.S <= 0.05)
        idx = {8, 10, 11, 12, 13};
    else
        idx = {0, 1, 3, 11, 13};
    std::array<double, 5> out{};
    for (int i = 0; i < 5; ++i) out[i] = kShades[idx[i]];
    return out;
}

int MaskAt(int x, int y) {
    // Symmetric about both middle axes of the 20 × 20 picture.
    const int cx = x < 10 ? x : 19 - x;
    const int cy = y < 10 ? y : 19 - y;
    return cx < 6 && cy < 6 ? kCorner[cy][cx] : 0;
}

QImage SwatchImage(TColor color, TColor background) {
    QImage image(20, 20, QImage::Format_RGB32);
    auto blend = [](int bg, int fg, int m) {
        // bg·m/100 + fg·(1 − m/100), to the nearest integer, halves to the even neighbour.
        return static_cast<int>(std::nearbyint((bg * m + fg * (100 - m)) / 100.0));
    };
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const int m = MaskAt(x, y);
            image.setPixel(x, y,
                           qRgb(blend(Red(background), Red(color), m), blend(Green(background), Green(color), m),
                                blend(Blue(background), Blue(color), m)));
        }
    return image;
}

TColor Pastel(TColor color) { return AlphaColorToColor(HSLToAlphaColor(ToHsv(color).H / 360, 0.67, 0.71)); }

}  // namespace Palette

TAdditionalPanelsForm::TAdditionalPanelsForm(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setObjectName(QStringLiteral("TAdditionalPanelsForm"));
    ColorsPanel = new QWidget(this);
    ColorsPanel->setObjectName(QStringLiteral("ColorsPanel"));
    ColorsPanel->setGeometry(0, 0, 217, 200);
    ColorsPanel->setAutoFillBackground(true);
    auto label = [&](const char* name, int top) {
        auto* l = new QLabel(ColorsPanel);
        l->setObjectName(QString::fromLatin1(name));
        l->setStyleSheet(QStringLiteral("color: white;"));
        l->move(6, top);
        return l;
    };
    auto panel = [&](const char* name, int top, int rows) {
        auto* p = new QWidget(ColorsPanel);
        p->setObjectName(QString::fromLatin1(name));
        p->setGeometry(6, top, 205, rows * 21);
        p->setAutoFillBackground(true);
        return p;
    };
    LabelColors = label("LabelColors", 2);
    FlowPanel1 = panel("FlowPanel1", 22, 1);
    FlowPanel3 = panel("FlowPanel3", 45, 5);
    LabelStandardColors = label("LabelStandardColors", 152);
    FlowPanel2 = panel("FlowPanel2", 172, 1);
    resize(217, 200);
}

TPalette TAdditionalPanelsForm::GetPalette() const {
    return {{Rgb(192, 0, 0), Rgb(255, 0, 0), Rgb(255, 192, 0), Rgb(255, 255, 0), Rgb(146, 208, 80), Rgb(0, 176, 80),
             Rgb(0, 176, 240), Rgb(0, 112, 192), Rgb(0, 32, 96), Rgb(112, 48, 160)},
            {Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(140, 180, 210), Rgb(139, 0, 0), Rgb(255, 0, 0), Rgb(0, 0, 255),
             Rgb(47, 107, 85), Rgb(128, 0, 128), Rgb(0, 255, 255), Rgb(0, 165, 255)}};
}

void TAdditionalPanelsForm::Init() {
    const TPalette palette = GetPalette();
    colorbackground = 5127739;
    LabelStandardColors->setText(QStringLiteral("Стандартные цвета"));
    LabelStandardColors->adjustSize();
    LabelColors->setText(QStringLiteral("Цвет"));
    LabelColors->adjustSize();
    const QColor bg(Red(colorbackground), Green(colorbackground), Blue(colorbackground));
    for (QWidget* w : {ColorsPanel, FlowPanel1, FlowPanel2, FlowPanel3}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, bg);
        w->setPalette(pal);
    }
    for (int i = 0; i < 10; ++i) AddSwatch(palette.Base[i], FlowPanel1, i, 0);
    for (int i = 0; i < 10; ++i) AddSwatch(palette.Second[i], FlowPanel2, i, 0);
    std::array<std::array<double, 5>, 10> percents;
    for (int i = 0; i < 10; ++i) percents[i] = Palette::ShadePercents(palette.Base[i]);
    for (int row = 0; row < 5; ++row)
        for (int i = 0; i < 10; ++i) AddSwatch(Palette::Shade(palette.Base[i], percents[i][row]), FlowPanel3, i, row);
}

QLabel* TAdditionalPanelsForm::AddSwatch(TColor color, QWidget* panel, int column, int row) {
    auto* swatch = new QLabel(panel);
    swatch->setGeometry(column * 20 + column / 2, row * 21, 20, 20);
    swatch->setProperty("Tag", static_cast<qulonglong>(color));
    swatch->setAttribute(Qt::WA_TranslucentBackground);
    swatch->setCursor(Qt::PointingHandCursor);
    swatch->setPixmap(QPixmap::fromImage(Palette::SwatchImage(color, colorbackground)));
    swatch->installEventFilter(this);
    swatch->show();
    FSwatches.push_back(swatch);
    return swatch;
}

TColor TAdditionalPanelsForm::SwatchColor(const QLabel& swatch) {
    return static_cast<TColor>(swatch.property("Tag").toULongLong());
}

void TAdditionalPanelsForm::SwatchClick(QLabel&) {}

bool TAdditionalPanelsForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* swatch = qobject_cast<QLabel*>(watched);
        if (swatch && std::find(FSwatches.begin(), FSwatches.end(), swatch) != FSwatches.end()) {
            SwatchClick(*swatch);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace cvp
