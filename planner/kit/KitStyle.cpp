/*
 * Builds the kit's style sheets and fonts and draws its small pictures in code. The colours come
 * from `KitColors`, and the family from one shared setting that `KitFontFamily` checks against the
 * installed fonts whenever a font is made. `ApplyKitStyle` puts sheet and font on a window, while
 * `KitPicture` paints a picture on first request and then serves it from a cache.
 */
#include "planner/kit/KitStyle.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QWidget>

#include <mutex>

namespace cvp {

namespace {

const QString kDefaultFamily = QStringLiteral("Segoe UI");
const QString kFallbackFamily = QStringLiteral("DejaVu Sans");

// Returns a reference to the one stored family, so `SetKitFontFamily` can assign through it.
QString& FamilySetting() {
    static QString family = kDefaultFamily;
    return family;
}

QString Rgb(const QColor& c) { return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue()); }

// A round badge with a glyph: the message icons.
QPixmap Badge(const QColor& colour, const QString& glyph) {
    QPixmap pm(48, 48);
    // A new pixmap's content is undefined, so it has to be cleared before the circle is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The circle spans 2 to 46 on the 48-pixel canvas; the margin keeps its smoothed edge from
    // being cut off.
    p.drawEllipse(2, 2, 44, 44);
    QFont f(KitFontFamily());
    // Sized in pixels, not points, so the glyph fits the fixed canvas at any screen resolution.
    f.setPixelSize(28);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 48, 48), Qt::AlignCenter, glyph);
    return pm;
}

// A text picture: backgrounds and logos of the applications.
QPixmap Plate(const QSize& size, const QString& text, int pixelSize, int alpha) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(KitFontFamily());
    f.setPixelSize(pixelSize);
    f.setBold(true);
    p.setFont(f);
    QColor c = KitColors::BlueButton;
    // The backgrounds pass 40 of 255, about 16 % opacity, to stay faint behind a dialog's text;
    // the logos pass 255 and are solid.
    c.setAlpha(alpha);
    p.setPen(c);
    p.drawText(pm.rect(), Qt::AlignCenter, text);
    return pm;
}

}  // namespace

QString KitIndicatorStyleSheet() {
    using namespace KitColors;
    // The inner half of the radius takes the first colour and the part from 0.6 outwards the
    // second; the short blend between them smooths the dot's edge.
    const QString dot = QStringLiteral(
        "qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 %1, stop:0.5 %1, stop:0.6 %2, stop:1 %2)");
    // The stops 0.35/0.36 and 0.64/0.65 lie close together to give sharp edges: a bar over the
    // middle 28 % of the height, a good 3 of 12 pixels.
    const QString dash = QStringLiteral(
        "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:0.35 %1, stop:0.36 %2, stop:0.64 %2, stop:0.65 %1, "
        "stop:1 %1)");
    // Of rules that match equally well the later wins, so `:disabled` must stay behind `:checked`;
    // the combined `:checked:disabled` rules are more specific than either. A radio indicator
    // measures 12 + 2 x 1 = 14 pixels with its border, and the radius of 7 makes it a circle.
    return QStringLiteral(
               "QRadioButton:disabled, QCheckBox:disabled { color: %1; }\n"
               "QRadioButton::indicator, QCheckBox::indicator, QAbstractItemView::indicator { width: 12px; "
               "height: 12px; border: 1px solid %2; background-color: %3; }\n"
               "QRadioButton::indicator { border-radius: 7px; }\n"
               "QCheckBox::indicator, QAbstractItemView::indicator { border-radius: 2px; }\n"
               "QRadioButton::indicator:hover, QCheckBox::indicator:hover { border-color: %4; }\n"
               "QRadioButton::indicator:checked { border-color: %4; background-color: %5; }\n"
               "QCheckBox::indicator:checked, QAbstractItemView::indicator:checked { border-color: %4; "
               "background-color: %4; image: url(:/icons/kit/check.png); }\n"
               "QCheckBox::indicator:indeterminate, QAbstractItemView::indicator:indeterminate { border-color: %4; "
               "background-color: %9; }\n"
               "QRadioButton::indicator:disabled, QCheckBox::indicator:disabled { border-color: %6; }\n"
               "QRadioButton::indicator:checked:disabled { border-color: %7; background-color: %8; }\n"
               "QCheckBox::indicator:checked:disabled { border-color: %7; background-color: %7; }\n")
        .arg(Rgb(DisabledText), Rgb(IndicatorBorder), Rgb(ListBackground), Rgb(BlueButton),
             dot.arg(Rgb(BlueButton), Rgb(ListBackground)), Rgb(IndicatorBorderDisabled), Rgb(BlueButtonDisabled),
             dot.arg(Rgb(BlueButtonDisabled), Rgb(ListBackground)), dash.arg(Rgb(ListBackground), Rgb(BlueButton)));
}

// Call this before windows are styled and pictures requested: fonts already set and pictures
// already cached keep the earlier family.
void SetKitFontFamily(const QString& family) { FamilySetting() = family.isEmpty() ? kDefaultFamily : family; }

QString KitFontFamilySetting() { return FamilySetting(); }

QString KitFontFamily() {
    const QString& wanted = FamilySetting();
    // Case is ignored, and the name is returned as the setting spells it. The lookup is made on
    // each call, so a font installed by the application later is found.
    if (QFontDatabase::families().contains(wanted, Qt::CaseInsensitive)) return wanted;
    return kFallbackFamily;
}

QFont KitFont(int pointSize) {
    QFont f(KitFontFamily());
    f.setPointSize(pointSize);
    return f;
}

QString KitStyleSheet() {
    using namespace KitColors;
    // `:pressed` follows `:hover` because a pressed button is usually under the pointer too and
    // the later rule wins. Qt evaluates the property selectors when it polishes a widget, so set
    // "highlighted" and "kitRole" before that or polish the widget again.
    return QStringLiteral(
               "QDialog, QWidget[kitRole=\"window\"] { background-color: %1; color: %5; }\n"
               "QWidget[kitRole=\"buttonPanel\"] { background-color: %2; }\n"
               "QWidget[kitRole=\"list\"], QTreeWidget, QListWidget, QScrollArea { background-color: %3; color: %5; }\n"
               "QLineEdit, QComboBox { background-color: %4; color: %5; border: 1px solid %2; padding: 2px; }\n"
               "QComboBox QAbstractItemView { background-color: %4; color: %5; }\n"
               "QLabel, QRadioButton, QCheckBox { color: %5; background: transparent; }\n"
               "QPushButton { color: %5; background-color: %2; border: 1px solid %3; }\n"
               "QPushButton:hover { border-color: %6; }\n"
               "QPushButton[highlighted=\"true\"] { background-color: %6; border: none; border-radius: 5px; }\n"
               "QPushButton[highlighted=\"true\"]:hover { background-color: %7; }\n"
               "QPushButton[highlighted=\"true\"]:pressed { background-color: %8; }\n"
               "QPushButton[highlighted=\"true\"]:disabled { background-color: %9; }\n")
               .arg(Rgb(WindowBackground), Rgb(ButtonPanel), Rgb(ListBackground), Rgb(SearchField), Rgb(Text),
                    Rgb(BlueButton), Rgb(BlueButtonHot), Rgb(BlueButtonPressed), Rgb(BlueButtonDisabled)) +
           KitIndicatorStyleSheet();
}

void ApplyKitStyle(QWidget& window) {
    window.setStyleSheet(KitStyleSheet());
    // The sheet names no font, so the one set here is not overridden by it.
    window.setFont(KitFont(12));
}

QPixmap KitPicture(const QString& name) {
    static std::mutex lock;
    static QHash<QString, QPixmap> cache;
    // Guards the cache and stays held while a picture is drawn. The mutex is not recursive, so the
    // drawing functions must not call `KitPicture`.
    std::lock_guard guard(lock);
    auto it = cache.find(name);
    if (it != cache.end()) return *it;
    QPixmap pm;
    if (name == QLatin1String("Icon_OK"))
        pm = Badge(QColor(60, 170, 90), QStringLiteral("\u2713"));
    else if (name == QLatin1String("Icon_Warning"))
        pm = Badge(QColor(235, 165, 40), QStringLiteral("!"));
    else if (name == QLatin1String("Icon_Error"))
        pm = Badge(QColor(215, 60, 60), QStringLiteral("\u00D7"));
    else if (name == QLatin1String("Icon_Deny"))
        pm = Badge(QColor(150, 40, 40), QStringLiteral("\u2013"));
    else if (name == QLatin1String("Icon_Confirmation"))
        pm = Badge(KitColors::BlueButton, QStringLiteral("?"));
    else if (name == QLatin1String("BG_Vexa"))
        pm = Plate(QSize(160, 60), QStringLiteral("VEXA"), 34, 40);
    else if (name == QLatin1String("BG_Talvir"))
        pm = Plate(QSize(160, 60), QStringLiteral("TALVIR"), 34, 40);
    else if (name == QLatin1String("Logo_Vexa"))
        pm = Plate(QSize(200, 56), QStringLiteral("VEXA"), 40, 255);
    else if (name == QLatin1String("Logo_Talvir"))
        pm = Plate(QSize(200, 56), QStringLiteral("TALVIR"), 40, 255);
    else if (name == QLatin1String("Logo_Quorlin"))
        pm = Plate(QSize(200, 56), QStringLiteral("QUORLIN"), 40, 255);
    else if (name == QLatin1String("SmallLogo"))
        pm = Plate(QSize(60, 24), QStringLiteral("CV"), 16, 160);
    // An unknown name leaves the pixmap null and is not stored, so the cache holds only the names
    // listed above.
    if (!pm.isNull()) cache.insert(name, pm);
    return pm;
}

}  // namespace cvp
