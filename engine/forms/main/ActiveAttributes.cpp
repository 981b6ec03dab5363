/*
 * Builds and runs a bar that shows and changes the active level, colour, transparency, line width
 * and line style, plus a separate panel for the aspects. ChangeActiveFile and
 * UpdateActiveAttributes copy the attributes in FApp and the levels of the file into the controls;
 * a user's choice goes the other way, into FApp or the file, and from there to the selection or
 * the views. One event filter commits values when a pop-up closes and stops the closing press from
 * opening it again. Level changes run inside ChangeLevels, so that the tree rows in use survive
 * them.
 */
#include "engine/forms/main/ActiveAttributes.h"

#include "engine/annotation/StylesManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/document/LevelDisplay.h"
#include "engine/app/document/PLFile.h"
#include "engine/forms/PColorPicker.h"
#include "infrastructure/uloc.h"
#include "platform/Format.h"
#include "infrastructure/QtText.h"

#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QEvent>
#include <QVBoxLayout>

#include <cmath>

namespace cvp {

namespace {

QString T(const char* s) { return QString::fromUtf8(s); }

// Holds a level's index in LevelsInfo().Levels, not its position in the tree. A branch row carries
// the index of the last level filled in below it, so code that looks for one level must check that
// the row is a leaf.
constexpr int LevelIndexRole = Qt::UserRole + 1;

// Channels are fractions of 1, rounded and then clamped: 0.5 gives 127.5 and so 128, and 1.2 gives
// 255. The fourth component is not used, so the colour is opaque.
QColor ToQColor(const TVector4F& c) {
    auto ch = [](float v) { return std::clamp(static_cast<int>(std::lround(v * 255)), 0, 255); };
    return QColor(ch(c.x), ch(c.y), ch(c.z));
}

QFrame* MakePopup(QWidget* owner, const char* name) {
    auto* f = new QFrame(owner, Qt::Popup);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

// A line-style picture: the 16-step pattern as black dots on rows 7 and 8, repeated after 16.
QIcon PatternIcon(std::uint16_t pattern, int w = 32, int h = 16) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    // Bit 0 is the leftmost column. The pattern 0x000F, for example, blackens columns 0 to 3 and,
    // in the default width of 32, columns 16 to 19 again.
    for (int x = 0; x < w; ++x)
        if (pattern & (1u << (x % 16)))
            for (int y : {7, 8}) img.setPixel(x, y, qRgb(0, 0, 0));
    return QIcon(QPixmap::fromImage(img));
}

QIcon WidthIcon(int item) {
    QImage img(32, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // The bar is item / 2 + 1 pixels thick and centred near row 8: item 0 gives 1 pixel at row 8,
    // item 4 gives 3 pixels from row 7, item 15 gives 8 pixels from row 4.
    p.fillRect(QRect(2, 8 - (item / 2 + 1) / 2, 28, item / 2 + 1), Qt::black);
    return QIcon(QPixmap::fromImage(img));
}

}  // namespace

TActiveAttributesBar::TActiveAttributesBar(QWidget* parent) : QWidget(parent) {
    setObjectName("PanelAS");
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);

    peActiveLevel = new QToolButton(this);
    peActiveLevel->setObjectName("peActiveLevel");
    peActiveLevel->setToolTip(T("Активный слой"));
    peActiveLevel->setMinimumWidth(110);
    peActiveLevel->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pnlLevels = MakePopup(this, "pnlLevels");
    pnlLevels->setMinimumWidth(150);
    auto* ll = new QVBoxLayout(pnlLevels);
    ll->setContentsMargins(2, 2, 2, 2);
    auto* buttons = new QHBoxLayout();
    struct TLevelButton {
        const char* name;
        const char* hint;
        const char* text;
        void (TActiveAttributesBar::*act)();
    };
    const TLevelButton defs[] = {
        {"btnSetAllLevelsVisible", "Сделать все видимыми", "+", &TActiveAttributesBar::SetAllLevelsVisible},
        {"btnSetAllLevelsInvisible", "Сделать все невидимыми", "-", &TActiveAttributesBar::SetAllLevelsInvisible},
        {"btnInvertAllLevelsVisibility", "Инвертировать видимость", "±",
         &TActiveAttributesBar::InvertAllLevelsVisibility},
        {"btnSetSubLevelsVisible", "Сделать все видимыми в подуровне", "+:", nullptr},
        {"btnSetSubLevelsInvisible", "Сделать все невидимыми в подуровне", "-:", nullptr},
    };
    for (const TLevelButton& d : defs) {
        auto* b = new QToolButton(pnlLevels);
        b->setObjectName(d.name);
        b->setToolTip(T(d.hint));
        b->setText(T(d.text));
        // The member pointer is copied into the lambda because defs is a local array that is gone
        // by the time of a click.
        if (d.act) connect(b, &QToolButton::clicked, this, [this, act = d.act] { (this->*act)(); });
        buttons->addWidget(b);
    }
    buttons->addStretch();
    ll->addLayout(buttons);
    cxListLevels = new QTreeWidget(pnlLevels);
    cxListLevels->setObjectName("cxListLevels");
    cxListLevels->setColumnCount(2);
    cxListLevels->setHeaderLabels({T("Имя"), QString()});
    cxListLevels->header()->hide();
    cxListLevels->header()->setStretchLastSection(false);
    cxListLevels->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    cxListLevels->setColumnWidth(1, 24);
    ll->addWidget(cxListLevels);
    connect(cxListLevels, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* it, int col) { LevelsListClick(it, col); });
    connect(peActiveLevel, &QToolButton::clicked, this, [this] {
        if (!ActiveFile()) return;
        // The list shows the drawing's levels as they are now, the row of the active level selected.
        FillLevelsList();
        // The rows were just rebuilt, so the active one has to be found again by its level index.
        // Setting the current item does not raise itemClicked, so opening the list changes no
        // level.
        const std::uint16_t active = ActiveFile()->LevelsInfo().ActiveLevel;
        for (QTreeWidgetItemIterator it(cxListLevels); *it; ++it)
            if ((*it)->childCount() == 0 && (*it)->data(0, LevelIndexRole).toInt() == active)
                cxListLevels->setCurrentItem(*it);
        ShowPopup(pnlLevels, peActiveLevel);
    });
    pnlLevels->installEventFilter(this);
    lay->addWidget(peActiveLevel);

    ccbActiveColor = new QToolButton(this);
    ccbActiveColor->setObjectName("ccbActiveColor");
    ccbActiveColor->setToolTip(T("Активный цвет"));
    ccbActiveColor->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ccbActiveColor->setMinimumWidth(56);
    pnlColor = MakePopup(this, "pnlColor");
    auto* cl = new QVBoxLayout(pnlColor);
    cl->setContentsMargins(1, 1, 1, 1);
    ColorPicker = new TPColorPicker(pnlColor);
    ColorPicker->setFixedSize(TPColorPicker::ClientSize, TPColorPicker::ClientSize);
    cl->addWidget(ColorPicker);
    connect(ccbActiveColor, &QToolButton::clicked, this, [this] {
        if (!FApp || !ActiveFile()) return;
        // The table is copied at each opening, so the grid follows a colour table that has changed
        // since the last time. Init comes after it and marks the current colour.
        if (FApp->AppStyles.StylesManager) ColorPicker->SetColorTable(FApp->AppStyles.StylesManager->ColorTable);
        ColorPicker->Init(FApp->GAttributes.Color, [this] { PickActiveColor(ColorPicker->ActInd()); });
        ShowPopup(pnlColor, ccbActiveColor);
    });
    lay->addWidget(ccbActiveColor);

    peActiveTransparancy = new QLineEdit(this);
    peActiveTransparancy->setObjectName("peActiveTransparancy");
    peActiveTransparancy->setToolTip(T("Активная прозрачность"));
    peActiveTransparancy->setFixedWidth(40);
    // Whole numbers 0 to 100.
    peActiveTransparancy->setValidator(
        new QRegularExpressionValidator(QRegularExpression("100|[1-9]?\\d"), peActiveTransparancy));
    connect(peActiveTransparancy, &QLineEdit::editingFinished, this, [this] { TransparencyEntered(); });
    btnTransparency = new QToolButton(this);
    btnTransparency->setObjectName("btnTransparency");
    btnTransparency->setIconSize(QSize(14, 14));
    pnlTransparency = MakePopup(this, "pnlTransparency");
    pnlTransparency->setFixedSize(36, 120);
    auto* tl = new QVBoxLayout(pnlTransparency);
    tl->setContentsMargins(2, 2, 2, 2);
    tbActiveTransparancy = new QSlider(Qt::Vertical, pnlTransparency);
    tbActiveTransparancy->setObjectName("tbActiveTransparancy");
    tbActiveTransparancy->setRange(0, 100);
    // Inverted, so 0 is at the top of the vertical slider and 100 at the bottom.
    tbActiveTransparancy->setInvertedAppearance(true);
    tbActiveTransparancy->setPageStep(10);
    tbActiveTransparancy->setTickInterval(50);
    tbActiveTransparancy->setTickPosition(QSlider::TicksLeft);
    tl->addWidget(tbActiveTransparancy);
    // Moving the slider changes only the text and the glyph. The attribute itself is set when the
    // pop-up hides and the event filter calls TransparencyEntered, so a drag does not touch the
    // selection at every step.
    connect(tbActiveTransparancy, &QSlider::valueChanged, this, [this](int v) {
        DrawTransparency(v);
        peActiveTransparancy->setText(QString::number(v));
    });
    connect(btnTransparency, &QToolButton::clicked, this, [this] {
        if (!ActiveFile()) return;
        tbActiveTransparancy->setValue(peActiveTransparancy->text().toInt());
        ShowPopup(pnlTransparency, btnTransparency);
    });
    pnlTransparency->installEventFilter(this);
    lay->addWidget(peActiveTransparancy);
    lay->addWidget(btnTransparency);

    icbActiveWeight = new QComboBox(this);
    icbActiveWeight->setObjectName("icbActiveWeight");
    icbActiveWeight->setToolTip(T("Активная толщина линий"));
    icbActiveWeight->setMaxVisibleItems(16);
    icbActiveWeight->setIconSize(QSize(32, 16));
    // Item i carries i as its data and stands for line width i + 1, so the items 0 to 15 cover the
    // widths 1 to 16.
    for (int i = 0; i < 16; ++i) icbActiveWeight->addItem(WidthIcon(i), QString::number(i), i);
    // The activated signal comes from a user's choice only. The setCurrentIndex calls that refresh
    // this box therefore do not come back as changes; currentIndexChanged would.
    connect(icbActiveWeight, &QComboBox::activated, this, [this](int i) { ChooseLineWidthItem(i); });
    lay->addWidget(icbActiveWeight);

    icbActiveLinestyle = new QComboBox(this);
    icbActiveLinestyle->setObjectName("icbActiveLinestyle");
    icbActiveLinestyle->setToolTip(T("Активный стиль линий"));
    icbActiveLinestyle->setMaxVisibleItems(16);
    icbActiveLinestyle->setIconSize(QSize(32, 16));
    connect(icbActiveLinestyle, &QComboBox::activated, this, [this](int i) { ChooseLineStyleItem(i); });
    lay->addWidget(icbActiveLinestyle);

    // Created without a parent, as is chlbAspects below, so that the panel can be placed apart
    // from the bar. The destructor deletes both.
    PanelAspects = new QFrame();
    PanelAspects->setObjectName("PanelAspects");
    auto* al = new QHBoxLayout(PanelAspects);
    al->setContentsMargins(0, 0, 0, 0);
    auto* lbl = new QLabel(T("Аспекты:"), PanelAspects);
    lbl->setObjectName("lblAspects");
    al->addWidget(lbl);
    icbAspects = new QToolButton(PanelAspects);
    icbAspects->setObjectName("icbAspects");
    icbAspects->setIconSize(QSize(118, 16));
    al->addWidget(icbAspects);
    chlbAspects = new QListWidget();
    chlbAspects->setObjectName("chlbAspects");
    chlbAspects->setWindowFlags(Qt::Popup);
    connect(chlbAspects, &QListWidget::itemChanged, this, [this](QListWidgetItem* it) {
        if (FFilling) return;
        SetAspectChecked(chlbAspects->row(it), it->checkState() == Qt::Checked);
    });
    connect(icbAspects, &QToolButton::clicked, this, [this] {
        // Nothing to open until FillAspects has added rows.
        if (chlbAspects->count() == 0) return;
        chlbAspects->move(icbAspects->mapToGlobal(QPoint(0, icbAspects->height())));
        chlbAspects->show();
    });
    for (const auto& [control, popup] :
         std::initializer_list<std::pair<QWidget*, QWidget*>>{{peActiveLevel, pnlLevels},
                                                              {ccbActiveColor, pnlColor},
                                                              {btnTransparency, pnlTransparency},
                                                              {icbAspects, chlbAspects}})
        WatchDropDown(control, popup);
    // Stays so until ChangeActiveFile finds an active file.
    SetControlsEnabled(false);
    DrawTransparency(0);
}

// Registers a button with its pop-up. The filter has to sit on both: the pop-up reports when it
// shows and hides, and the button's mouse events are where the closing press is caught.
void TActiveAttributesBar::WatchDropDown(QWidget* control, QWidget* popup) {
    FDropDowns.push_back({control, popup, 0});
    control->installEventFilter(this);
    popup->installEventFilter(this);
}

// Gives 0 for a closed list and also for a control that was never registered. While a list is open
// the state is 1 or -1, depending on whether the pointer was over the control when it opened.
int TActiveAttributesBar::DropDownState(const QWidget* control) const {
    for (const TDropDown& d : FDropDowns)
        if (d.Control == control) return d.State;
    return 0;
}

bool TActiveAttributesBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide) {
        // Closing is the commit point, whichever way the pop-up was closed: the level text is
        // refreshed and the slider's value is applied.
        if (watched == pnlLevels) LevelsListClosed();
        if (watched == pnlTransparency) TransparencyEntered();
    }
    for (TDropDown& d : FDropDowns) {
        if (watched == d.Popup) {
            // While a list is open its pop-up holds the pointer: the control sees no enter or
            // leave, so where the pointer is counts when the list shows and when it closes (asked
            // of the display then only: each ask is a round trip to it).
            if (event->type() != QEvent::Show && event->type() != QEvent::Hide) continue;
            // Example: the list is open and the user presses its button. The pop-up hides with the
            // pointer over the button, so State becomes 1, the press is swallowed below, and the
            // release sets State back to 0. If the press was elsewhere, State is 0 at once and the
            // next press on the button opens the list normally.
            const bool over = d.Control->rect().contains(d.Control->mapFromGlobal(QCursor::pos()));
            if (event->type() == QEvent::Show) d.State = over ? 1 : -1;
            if (event->type() == QEvent::Hide) d.State = over && d.State != 0 ? 1 : 0;
        } else if (watched == d.Control && d.State != 0 &&
                   (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick ||
                    event->type() == QEvent::MouseButtonRelease)) {
            // The press that closed the list: it does not open it again.
            if (event->type() == QEvent::MouseButtonRelease) {
                d.State = 0;
                // The colour pop-up has no step of its own at hiding that hands the focus back, so
                // closing it with its button does that here.
                if (d.Control == ccbActiveColor && OnFocusSink) OnFocusSink();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

TActiveAttributesBar::~TActiveAttributesBar() {
    // The list goes first: a hide event from it reaches the event filter, which reads icbAspects,
    // a child of PanelAspects.
    delete chlbAspects;
    delete PanelAspects;
}

// Null without FApp as well as without a file, so a caller that has checked the result may use
// FApp directly.
TPLFile* TActiveAttributesBar::ActiveFile() const { return FApp ? FApp->ActiveFile() : nullptr; }

void TActiveAttributesBar::ShowPopup(QFrame* popup, QWidget* under) {
    // The size is settled before the pop-up is placed with its top left corner at the bottom left
    // corner of the control.
    popup->adjustSize();
    popup->move(under->mapToGlobal(QPoint(0, under->height())));
    popup->show();
}

// The last step after an attribute has been stored in FApp->GAttributes, since it passes the
// stored values on. The flags name the attributes that changed. FApp must be set; the callers have
// checked it.
void TActiveAttributesBar::Announce(bool level, bool color, bool transparency, bool width, bool style, bool aspect) {
    FApp->ChangeAppGAttributes();
    FApp->ApplyAppGAttributesToSelection(level, color, transparency, width, style, aspect, FApp->GAttributes);
    if (OnFocusSink) OnFocusSink();
}

void TActiveAttributesBar::SetControlsEnabled(bool value) {
    for (QWidget* w : std::initializer_list<QWidget*>{peActiveLevel, ccbActiveColor, peActiveTransparancy,
                                                      btnTransparency, icbActiveWeight, icbActiveLinestyle, icbAspects})
        w->setEnabled(value);
}

void TActiveAttributesBar::ChangeActiveFile() {
    if (ActiveFile()) {
        SetControlsEnabled(true);
        UpdateActiveAttributes();
        FillLevelsList();
        return;
    }
    // Without a file the controls are emptied, not just disabled, so no value of the previous file
    // stays in view.
    peActiveLevel->setText(QString());
    ccbActiveColor->setIcon(QIcon());
    ccbActiveColor->setText(QString());
    peActiveTransparancy->clear();
    icbActiveWeight->setCurrentIndex(-1);
    icbActiveLinestyle->setCurrentIndex(-1);
    cxListLevels->clear();
    SetControlsEnabled(false);
}

void TActiveAttributesBar::UpdateActiveAttributes() {
    TPLFile* f = ActiveFile();
    if (!f) return;
    const TAppGraphicAttributes& ga = FApp->GAttributes;
    const TLevelsInfo& li = f->LevelsInfo();
    // An index past the end of the level table shows an empty name.
    peActiveLevel->setText(ga.Level < li.Levels.size() ? Q(li.Levels[ga.Level].Name) : QString());
    peActiveLevel->setToolTip(LocStrings().L(this, "Активный слой").c_str() + QString(": ") + peActiveLevel->text());
    QPixmap swatch(16, 16);
    swatch.fill(FApp->AppStyles.StylesManager ? ToQColor(FApp->AppStyles.StylesManager->ColorTable[ga.Color])
                                              : palette().button().color());
    ccbActiveColor->setIcon(QIcon(swatch));
    ccbActiveColor->setText(QString::number(ga.Color));
    // The stored fraction is rarely exact: 0.35 held in single precision gives about 34.9999994
    // here, and rounding to seven digits shows it as 35.
    const double pct = ga.Transparency * 100.0;
    // Seven digits: the stored fraction is a single-precision number.
    QString shown = QString::number(pct, 'g', 7);
    shown.replace('.', QChar(FormatSettings().DecimalSeparator));
    peActiveTransparancy->setText(shown);
    DrawTransparency(static_cast<int>(std::lround(pct)));
    // The inverse of width = item + 1. Width 0 gives -1, which selects nothing, and a width above
    // 16 shows the last item.
    icbActiveWeight->setCurrentIndex(std::clamp(int(ga.LineWidth) - 1, -1, 15));
    // The item data is the index of the style in LineStyles. An index that is not in the list
    // gives -1 and leaves the box without a selection.
    icbActiveLinestyle->setCurrentIndex(icbActiveLinestyle->findData(int(ga.LineStyle)));
}

void TActiveAttributesBar::LineStylesListChanged() {
    if (!FApp) return;
    // The position is kept, not the style: if position 3 was selected and the new list has two
    // entries, position 0 is selected, and an empty list gives -1. GAttributes.LineStyle is left
    // as it is.
    const int before = icbActiveLinestyle->currentIndex();
    icbActiveLinestyle->clear();
    const TLineStylesCollection& ls = FApp->AppStyles.LineStyles;
    for (std::size_t i = 0; i < ls.size(); ++i)
        icbActiveLinestyle->addItem(PatternIcon(ls[i].Pattern), Q(ls[i].Description), static_cast<int>(i));
    icbActiveLinestyle->setCurrentIndex(before >= 0 && before < icbActiveLinestyle->count() ? before
                                        : icbActiveLinestyle->count()                       ? 0
                                                                                            : -1);
}

void TActiveAttributesBar::SetActiveTransparency(double value) {
    if (!ActiveFile()) return;
    constexpr double SmallestChange = 1e-4;
    // The stored value is a float and the new one a double, so equal settings differ slightly: 0.3
    // is off by about 1e-8. The limit hides that and lies far below one percent, the step of the
    // entry. It also keeps an unchanged value from being applied again when the pop-up closes or
    // the field loses the focus.
    if (std::fabs(FApp->GAttributes.Transparency - value) < SmallestChange) return;
    FApp->GAttributes.Transparency = static_cast<float>(value);
    Announce(false, false, true, false, false, false);
}

// Reached both from the text field and from the closing slider pop-up, whose value is already in
// the text. An empty field counts as 0.
void TActiveAttributesBar::TransparencyEntered() {
    const int pct = peActiveTransparancy->text().toInt();
    DrawTransparency(pct);
    SetActiveTransparency(pct * 0.01);
}

void TActiveAttributesBar::ChooseLineWidthItem(int item) {
    if (!ActiveFile() || item < 0) return;
    const int width = icbActiveWeight->itemData(item).toInt() + 1;
    if (width != FApp->GAttributes.LineWidth) {
        FApp->GAttributes.LineWidth = static_cast<std::uint8_t>(width);
        Announce(false, false, false, true, false, false);
    }
    // Set from the attribute, not from the item, so the box shows what is really stored.
    icbActiveWeight->setCurrentIndex(FApp->GAttributes.LineWidth - 1);
}

void TActiveAttributesBar::ChooseLineStyleItem(int item) {
    if (!ActiveFile() || item < 0) return;
    const int style = icbActiveLinestyle->itemData(item).toInt();
    if (style != FApp->GAttributes.LineStyle) {
        FApp->GAttributes.LineStyle = static_cast<std::uint16_t>(style);
        Announce(false, false, false, false, true, false);
    }
}

void TActiveAttributesBar::PickActiveColor(int index) {
    // The pop-up closes before the checks, so picking the colour that is already active also
    // closes it; that case only hands the focus back and leaves the selection alone.
    pnlColor->hide();
    if (!FApp || index < 0 || index > 255 || index == FApp->GAttributes.Color) {
        if (OnFocusSink) OnFocusSink();
        return;
    }
    FApp->SetActiveColor(static_cast<std::uint8_t>(index));
    Announce(false, true, false, false, false, false);
}

// --- aspects ---------------------------------------------------------------------------------------

void TActiveAttributesBar::FillAspects() {
    if (!FApp) return;
    // Adding rows and setting their boxes raises itemChanged. Without this flag the handler would
    // write a mask taken from a half-filled list over RenderSettings.Aspects, and the remaining
    // rows would then be read from it.
    FFilling = true;
    chlbAspects->clear();
    const std::vector<std::string>& names = FApp->AspectNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto* it = new QListWidgetItem(Q(names[i]), chlbAspects);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(i < 16 && (FApp->RenderSettings.Aspects & (1u << i)) ? Qt::Checked : Qt::Unchecked);
    }
    // 17 pixels a row plus 4 for the frame, and at least one row's height: 5 aspects give 89, none
    // gives 21.
    chlbAspects->setFixedHeight(std::max(21, 17 * chlbAspects->count() + 4));
    FFilling = false;
    icbAspects->setIcon(QIcon(QPixmap::fromImage(AspectsImage())));
}

// Row i gives bit i, so rows 0 and 2 checked give 1 + 4 = 5. The mask has 16 bits, so rows from 16
// on are left out.
std::uint16_t TActiveAttributesBar::AspectMask() const {
    std::uint16_t m = 0;
    for (int i = 0; i < chlbAspects->count() && i < 16; ++i)
        if (chlbAspects->item(i)->checkState() == Qt::Checked) m = static_cast<std::uint16_t>(m | (1u << i));
    return m;
}

QImage TActiveAttributesBar::AspectsImage() const {
    QImage img(118, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    for (int i = 0; i < chlbAspects->count(); ++i) {
        // Boxes stand 17 pixels apart: the first starts at x = 1, the seventh at x = 103 and ends
        // within the 118 pixels of the image.
        const QRect box(17 * i + 1, 1, 13, 13);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(box);
        if (chlbAspects->item(i)->checkState() == Qt::Checked) {
            p.setPen(QPen(Qt::black, 2));
            p.drawLine(box.left() + 3, box.center().y(), box.center().x(), box.bottom() - 3);
            p.drawLine(box.center().x(), box.bottom() - 3, box.right() - 2, box.top() + 3);
        }
    }
    return img;
}

void TActiveAttributesBar::SetAspectChecked(int aspect, bool checked) {
    if (!FApp || aspect < 0 || aspect >= chlbAspects->count()) return;
    // The flag keeps this change from calling the method again through itemChanged. The box must
    // be set before the next steps, because both the picture and the mask are read back from the
    // list.
    FFilling = true;
    chlbAspects->item(aspect)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    FFilling = false;
    icbAspects->setIcon(QIcon(QPixmap::fromImage(AspectsImage())));
    FApp->RenderSettings.Aspects = AspectMask();
    RedrawViews();
}

// --- transparency glyph ------------------------------------------------------------------------------

QImage TActiveAttributesBar::TransparencyGlyph(int percent) const {
    // The box outline over an empty square, and the filled square blended over it by the percentage.
    QImage img(14, 14, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 13, 13);
    // The factor comes down to percent / 100: 50 gives 127.5 / 255 = 0.5. The clamp keeps values
    // outside 0 to 100 within the painter's range.
    p.setOpacity(std::clamp(percent, 0, 100) * 2.55 / 255.0);
    p.fillRect(QRect(1, 1, 12, 12), QColor(40, 40, 160));
    return img;
}

void TActiveAttributesBar::DrawTransparency(int percent) {
    btnTransparency->setIcon(QIcon(QPixmap::fromImage(TransparencyGlyph(percent))));
}

// --- levels ------------------------------------------------------------------------------------------

std::string TActiveAttributesBar::LevelText() const { return peActiveLevel->text().toStdString(); }

void TActiveAttributesBar::FillLevelsList() {
    // A change this bar makes is shown by the bar itself once made: the rows clicked stay.
    if (FChangingLevels) return;
    FFilling = true;
    cxListLevels->clear();
    TPLFile* f = ActiveFile();
    if (!f) {
        FFilling = false;
        return;
    }
    const TLevelsInfo& li = f->LevelsInfo();
    try {
        for (std::size_t i = 0; i < li.Levels.size(); ++i) {
            const TLevelInfo& l = li.Levels[i];
            // A level that does not exist gets no row, but i still counts it, so the stored index
            // fits the full table.
            if (!l.Exist) continue;
            QTreeWidgetItem* parent = nullptr;
            // A name is a path with backslashes: "A\B" and "A\C" share one row A with the children
            // B and C. At each depth the siblings are searched for the part, and a row is added
            // only when none matches.
            for (const QString& part : Q(l.Name).split('\\')) {
                QTreeWidgetItem* row = nullptr;
                const int n = parent ? parent->childCount() : cxListLevels->topLevelItemCount();
                for (int k = 0; k < n && !row; ++k) {
                    QTreeWidgetItem* c = parent ? parent->child(k) : cxListLevels->topLevelItem(k);
                    if (c->text(0) == part) row = c;
                }
                if (!row) {
                    row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(cxListLevels);
                    row->setText(0, part);
                }
                // Written for every row along the path, so a branch shows the state of the last
                // level that passed through it: with "A\B" shown and then "A\C" hidden, row A ends
                // unchecked and holds the index of "A\C".
                row->setCheckState(1, l.GlobalDisplay ? Qt::Checked : Qt::Unchecked);
                row->setData(0, LevelIndexRole, static_cast<int>(i));
                parent = row;
            }
        }
    } catch (const std::exception&) {
        // The filling ends at a name that cannot be added.
    }
    // Leaves bold, the active level's row teal.
    for (QTreeWidgetItemIterator it(cxListLevels); *it; ++it) {
        QFont fnt = (*it)->font(0);
        fnt.setBold((*it)->childCount() == 0);
        (*it)->setFont(0, fnt);
        // The leaf check is needed because a branch can hold the active level's index too.
        if ((*it)->childCount() == 0 && (*it)->data(0, LevelIndexRole).toInt() == li.ActiveLevel)
            (*it)->setForeground(0, QColor(0, 128, 128));
    }
    cxListLevels->expandAll();
    FFilling = false;
    if (li.ActiveLevel < li.Levels.size()) peActiveLevel->setText(Q(li.Levels[li.ActiveLevel].Name));
}

// Sets the box from the level's real state. A file must be active, as it is not checked here. A
// row whose index no longer lies in the table keeps its box.
void TActiveAttributesBar::ShowLevelState(QTreeWidgetItem* row) {
    TPLFile* f = ActiveFile();
    const int idx = row->data(0, LevelIndexRole).toInt();
    const auto& levels = f->LevelsInfo().Levels;
    if (idx >= 0 && static_cast<std::size_t>(idx) < levels.size())
        row->setCheckState(1, levels[static_cast<std::size_t>(idx)].GlobalDisplay ? Qt::Checked : Qt::Unchecked);
}

void TActiveAttributesBar::RefreshLevelRows() {
    for (QTreeWidgetItemIterator it(cxListLevels); *it; ++it) ShowLevelState(*it);
}

void TActiveAttributesBar::SetLevelDisplay(QTreeWidgetItem* row, bool shown) {
    TPLFile* f = ActiveFile();
    const TLevelsInfo& li = f->LevelsInfo();
    std::vector<int> levels;
    const auto add = [&](QTreeWidgetItem* r) {
        const int idx = r->data(0, LevelIndexRole).toInt();
        // The active level is left out, so hiding a branch that contains it hides only the others.
        if (idx != li.ActiveLevel) levels.push_back(idx);
    };
    if (row->childCount() == 0) {
        add(row);
    } else {
        // The iterator starts at this row but runs on through the rest of the tree in depth-first
        // order, so the end of the branch has to be detected. Only leaves are collected, since a
        // branch's index merely repeats that of a leaf.
        for (QTreeWidgetItemIterator it(row); *it; ++it) {
            QTreeWidgetItem* r = *it;
            // Stop at the first row outside this one's branch.
            bool inside = false;
            for (QTreeWidgetItem* p = r; p; p = p->parent())
                if (p == row) inside = true;
            if (!inside) break;
            if (r->childCount() == 0) add(r);
        }
    }
    ChangeLevels([&] { f->ShowLevels(levels, shown); });
}

void TActiveAttributesBar::ChangeLevels(const std::function<void()>& change) {
    // While the flag is set FillLevelsList returns at once. If it ran during the change it would
    // clear the tree and delete the rows that the callers still use. The old value is restored, so
    // a nested call does not lift the guard early.
    const bool was = FChangingLevels;
    FChangingLevels = true;
    change();
    FChangingLevels = was;
}

void TActiveAttributesBar::RedrawViews() {
    if (FApp && FApp->ListenerAlive()) FApp->CommandManager().DrawAll();
}

void TActiveAttributesBar::LevelsListClick(QTreeWidgetItem* row, int column) {
    TPLFile* f = ActiveFile();
    if (!f || !row) return;
    TLevelsInfo& li = f->LevelsInfo();
    const int idx = row->data(0, LevelIndexRole).toInt();
    if (column == 1) {
        // The check box: the state the user asked for is the opposite of what the level shows.
        const bool leaf = row->childCount() == 0;
        // The active level cannot be hidden here. The click has already changed the box, so the
        // tick is put back and the file is left alone.
        if (leaf && idx == li.ActiveLevel) {
            FFilling = true;
            row->setCheckState(1, Qt::Checked);
            FFilling = false;
            return;
        }
        // Qt switches the box before it reports the click, so the box already holds the wanted
        // state.
        const bool shown = row->checkState(1) == Qt::Checked;
        SetLevelDisplay(row, shown);
        FFilling = true;
        RefreshLevelRows();
        // The refresh gave the branch the state of the single level whose index it holds. If that
        // is the active level, which was left out, the box would jump back after hiding the rest,
        // so the requested state is set again.
        if (!leaf) row->setCheckState(1, shown ? Qt::Checked : Qt::Unchecked);
        FFilling = false;
        RedrawViews();
        return;
    }
    if (column == 0 && row->childCount() == 0 && LevelExists(li, idx)) {
        // Shown and made active; the attributes take it and it goes to the selection.
        const bool moved = idx != li.ActiveLevel;
        // The comparison with the active level comes before this, because li refers to the file's
        // own data, which SetActiveLevel is called to change.
        ChangeLevels([&] {
            f->ShowLevels({idx}, true);
            f->SetActiveLevel(idx);
        });
        FFilling = true;
        RefreshLevelRows();
        FFilling = false;
        if (moved) FApp->ApplyAppGAttributesToSelection(true, false, false, false, false, false, FApp->GAttributes);
        // Hiding the pop-up reaches LevelsListClosed through the event filter. The direct call
        // serves a click made while the pop-up is not visible, so the closing steps run in both
        // cases.
        if (pnlLevels->isVisible())
            pnlLevels->hide();
        else
            LevelsListClosed();
    }
}

void TActiveAttributesBar::LevelsListClosed() {
    TPLFile* f = ActiveFile();
    if (!f) return;
    const TLevelsInfo& li = f->LevelsInfo();
    // Taken from the file, so the button shows the active level even when the list was closed
    // without a choice.
    if (li.ActiveLevel < li.Levels.size()) peActiveLevel->setText(Q(li.Levels[li.ActiveLevel].Name));
    if (OnFocusSink) OnFocusSink();
}

void TActiveAttributesBar::SetAllLevelsVisible() {
    TPLFile* f = ActiveFile();
    if (!f) return;
    std::vector<int> all;
    for (std::size_t i = 0; i < f->LevelsInfo().Levels.size(); ++i) all.push_back(static_cast<int>(i));
    // The active level may be in the list here, since showing it does no harm; the two methods
    // below leave it out.
    ChangeLevels([&] { f->ShowLevels(all, true); });
    RefreshLevelRows();
    FApp->CommandManager().Execute("view refresh all");
}

void TActiveAttributesBar::SetAllLevelsInvisible() {
    TPLFile* f = ActiveFile();
    if (!f) return;
    // Indexes are collected from the whole table, whether or not a level has a row in the tree.
    const TLevelsInfo& li = f->LevelsInfo();
    std::vector<int> others;
    for (std::size_t i = 0; i < li.Levels.size(); ++i)
        if (i != li.ActiveLevel) others.push_back(static_cast<int>(i));
    ChangeLevels([&] { f->ShowLevels(others, false); });
    RefreshLevelRows();
    FApp->CommandManager().Execute("view refresh all");
}

void TActiveAttributesBar::InvertAllLevelsVisibility() {
    TPLFile* f = ActiveFile();
    if (!f) return;
    const TLevelsInfo& li = f->LevelsInfo();
    // Both lists are complete before anything changes. Otherwise the levels hidden by the first
    // call would be found hidden and shown again by the second. With 0 active, 1 and 2 shown and 3
    // hidden, the result is 0 and 3 shown.
    std::vector<int> shown, hidden;
    for (std::size_t i = 0; i < li.Levels.size(); ++i)
        if (i != li.ActiveLevel) (li.Levels[i].GlobalDisplay ? shown : hidden).push_back(static_cast<int>(i));
    ChangeLevels([&] {
        f->ShowLevels(shown, false);
        f->ShowLevels(hidden, true);
    });
    RefreshLevelRows();
    FApp->CommandManager().Execute("view refresh all");
}

}  // namespace cvp
