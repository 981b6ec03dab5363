// The controls the style windows share: the colour field (ColorField.h), the line-width and
// line-style lists with their pattern pictures, and the small helpers that fill them. UI thread
// only.
#pragma once

#include "engine/forms/ColorField.h"
#include "engine/foundation/Types3D.h"

#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>

class QDoubleSpinBox;
class QHBoxLayout;
class QToolButton;

namespace cvp {

// The picture of a 16-bit line pattern (LineStyleImages): the set steps as black dots on rows 7
// and 8, the background transparent.
QPixmap LineStylePicture(std::uint16_t Pattern, int Width = 32, int Height = 16);

// One entry per line style in table order: the description, its picture, the pattern as data.
void FillLineStyleList(QComboBox& list, const TLineStylesCollection& styles);
// Selects the entry whose pattern is Pattern (none when no entry has it).
void SelectLineStyle(QComboBox& list, std::uint16_t Pattern);
// The entries "0" to "15"; entry i stands for the stored line width i + 1.
void FillLineWidthList(QComboBox& list);
// The stored width (1 to 16) of the list's entry and back.
inline std::uint8_t LineWidthOfEntry(int entry) { return static_cast<std::uint8_t>(std::clamp(entry, 0, 15) + 1); }
inline int EntryOfLineWidth(int width) { return std::clamp(width, 1, 16) - 1; }

// Editors in the style of the windows: a real spin edit shown with up to two decimals, a fixed
// list of translated entries, a translated label.
QDoubleSpinBox* RealSpin(QWidget* parent, double minimum, double maximum = 1e6, double step = 0.01);
QComboBox* FixedList(QWidget* parent, std::initializer_list<const char*> entries);
QLabel* TextLabel(QWidget* parent, const char* text);

// The side of the style windows' strip buttons.
inline constexpr int kStripButtonSide = 21;
// A button of a list's strip: the glyph and the translated hint (none when empty); a side above
// 0 fixes its size to side by side.
QToolButton* StripButton(QWidget* parent, const char* glyph, const std::string& hint, int side);
// The strip under a list of the window's own: "+" ("Добавить стиль"), "×" and "✓" ("Сохранить"),
// then a stretch. The buttons' side as in StripButton.
QHBoxLayout* NewDeleteSaveStrip(QWidget* parent, int side, QToolButton*& newBtn, QToolButton*& deleteBtn,
                                QToolButton*& saveBtn);

}  // namespace cvp
