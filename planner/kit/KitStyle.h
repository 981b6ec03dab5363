#pragma once
// The look of the planner's dialogs and windows: the kit's colours, the one style sheet that
// carries them, the font family (a setting, "Segoe UI" by default, DejaVu Sans when the
// chosen family is not installed) and the small pictures (icons, backgrounds) the styled
// dialogs show.
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

class QWidget;

namespace cvp {

namespace KitColors {
inline const QColor WindowBackground{70, 73, 88};
inline const QColor ButtonPanel{51, 54, 69};
inline const QColor ListBackground{44, 46, 59};
inline const QColor SearchField{38, 40, 51};
inline const QColor Text{255, 255, 255};
inline const QColor BlueButton{63, 154, 255};
inline const QColor BlueButtonHot{82, 164, 255};
inline const QColor BlueButtonPressed{34, 131, 239};
inline const QColor BlueButtonDisabled{109, 132, 159};
inline const QColor LinkText{63, 154, 255};
inline const QColor DisabledText{150, 153, 168};
inline const QColor IndicatorBorder{170, 174, 192};
inline const QColor IndicatorBorderDisabled{125, 128, 145};
}  // namespace KitColors

// The font family the kit asks for; empty restores the default "Segoe UI".
void SetKitFontFamily(const QString& family);
QString KitFontFamilySetting();
// The family actually used: the setting when installed, else "DejaVu Sans".
QString KitFontFamily();
// The kit's font in points (12 for dialogs, 10 for lists and small labels).
QFont KitFont(int pointSize = 12);

// The style sheet of the kit. Widgets with the dynamic property "highlighted" set to true are
// drawn as flat blue rounded buttons; "kitRole" names the panels ("buttonPanel", "list"). Radio
// buttons and check boxes get indicators of their own, light-edged on the dark windows.
QString KitStyleSheet();
// Its indicators of radio buttons and check boxes alone, for the dark panels of windows that do
// not take the whole sheet: the base style draws a checked radio button's dot in the text colour,
// which a white caption (`color: white`) makes white on white.
QString KitIndicatorStyleSheet();
// Sets the style sheet and the kit's font on a top-level window.
void ApplyKitStyle(QWidget& window);

// Pictures by role: the message icons and the background and logo pictures of the
// applications (empty pixmap for an unknown name).
QPixmap KitPicture(const QString& name);

}  // namespace cvp
