/*
 * Builds the small widgets and list contents that the style windows share. The fillers empty and
 * refill a combo box with its signals blocked, so that a refill or a selection made from code does
 * not pass for a choice by the user. Line pictures start as raw pixels from LineStyleImages and
 * become masked pixmaps. Labels, hints and fixed entries pass through LocStrings first.
 */
#include "engine/forms/styles/StyleControls.h"

#include "engine/foundation/ColorTableFile.h"

#include "infrastructure/uloc.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace cvp {

QPixmap LineStylePicture(std::uint16_t Pattern, int Width, int Height) {
    TLineStyle ls;
    ls.Pattern = Pattern;
    const TLineStyleImage im = LineStyleImages({ls}, Width, Height).front();
    const QImage img(im.Pixels.data(), im.Width, im.Height, 4 * im.Width, QImage::Format_RGBA8888);
    // img only borrows the pixels of im, so copy() takes them over before im goes away.
    QPixmap pm = QPixmap::fromImage(img.copy());
    const std::uint32_t key = im.TransparentColor;
    pm.setMask(pm.createMaskFromColor(QColor((key >> 16) & 0xFF, (key >> 8) & 0xFF, key & 0xFF)));
    return pm;
}

void FillLineStyleList(QComboBox& list, const TLineStylesCollection& styles) {
    const QSignalBlocker block(&list);
    list.clear();
    list.setIconSize(QSize(32, 16));
    for (const TLineStyle& ls : styles)
        list.addItem(QIcon(LineStylePicture(ls.Pattern)), QString::fromStdString(ls.Description), int(ls.Pattern));
    list.setMaxVisibleItems(16);
}

void SelectLineStyle(QComboBox& list, std::uint16_t Pattern) {
    const QSignalBlocker block(&list);
    // The patterns are stored as int, so the search uses int too; findData gives -1 for an unknown
    // pattern, which clears the selection.
    list.setCurrentIndex(list.findData(int(Pattern)));
}

void FillLineWidthList(QComboBox& list) {
    const QSignalBlocker block(&list);
    list.clear();
    list.setIconSize(QSize(32, 16));
    for (int i = 0; i < 16; ++i) {
        // One picture per two widths, a bar as thick as the width it stands for.
        QPixmap pm(32, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        // Entries 0 and 1 get a bar of 1 pixel, 14 and 15 one of 8, which covers rows 4 to 11.
        const int h = 1 + i / 2;
        p.fillRect(0, 8 - h / 2, 32, h, Qt::black);
        // The painter has to let go of the pixmap before the icon takes it.
        p.end();
        list.addItem(QIcon(pm), QString::number(i), i);
    }
    list.setMaxVisibleItems(16);
}

QDoubleSpinBox* RealSpin(QWidget* parent, double minimum, double maximum, double step) {
    auto* e = new QDoubleSpinBox(parent);
    e->setDecimals(2);
    e->setRange(minimum, maximum);
    e->setSingleStep(step);
    // valueChanged then waits until the typing is finished instead of firing at each digit.
    e->setKeyboardTracking(false);
    return e;
}

QComboBox* FixedList(QWidget* parent, std::initializer_list<const char*> entries) {
    auto* c = new QComboBox(parent);
    for (const char* e : entries) c->addItem(QString::fromStdString(LocStrings().L(e)));
    return c;
}

QLabel* TextLabel(QWidget* parent, const char* text) {
    return new QLabel(QString::fromStdString(LocStrings().L(text)), parent);
}

QToolButton* StripButton(QWidget* parent, const char* glyph, const std::string& hint, int side) {
    auto* b = new QToolButton(parent);
    b->setText(QString::fromUtf8(glyph));
    if (side > 0) b->setFixedSize(side, side);
    if (!hint.empty()) b->setToolTip(QString::fromStdString(LocStrings().L(hint)));
    return b;
}

QHBoxLayout* NewDeleteSaveStrip(QWidget* parent, int side, QToolButton*& newBtn, QToolButton*& deleteBtn,
                                QToolButton*& saveBtn) {
    // Made without a parent: the caller has to put the strip into a layout, while the buttons
    // already belong to parent.
    auto* strip = new QHBoxLayout;
    newBtn = StripButton(parent, "+", "Добавить стиль", side);
    deleteBtn = StripButton(parent, "×", "", side);
    saveBtn = StripButton(parent, "✓", "Сохранить", side);
    for (QToolButton* b : {newBtn, deleteBtn, saveBtn}) strip->addWidget(b);
    strip->addStretch();
    return strip;
}

}  // namespace cvp
