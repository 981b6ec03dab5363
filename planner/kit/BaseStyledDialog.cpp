#include "planner/kit/BaseStyledDialog.h"

#include "planner/kit/Helper.cxButton.h"
#include "planner/kit/KitStyle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace cvp {

QString ToQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQString(const QString& text) { return text.toUtf8().toStdString(); }

QString MessageDisplayText(const std::string& text) {
    QString shown = ToQString(text);
    // Line breaks as the label breaks lines: CR LF and a lone CR become LF.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Other control characters (a text may hold a separator such as U+001F) have no glyph to show.
    shown.removeIf([](QChar c) { return c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t'); });
    return shown;
}

namespace {

// Room left around a dialog on its screen for the window's frame.
constexpr int kScreenMargin = 24;

// Lays each line of a paragraph out at the width; returns the paragraph's height.
qreal LayOutParagraph(QTextLayout& layout, qreal width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const int lineHeight = QFontMetrics(layout.font()).height();
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += lineHeight;
    }
    layout.endLayout();
    return std::max<qreal>(y, lineHeight);
}

// The text box: a plain text wrapped as `WrappedMessageHeight` measures it.
class TMessageTextBox : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!wordWrap() || text().isEmpty()) {
            QLabel::paintEvent(event);
            return;
        }
        const QRect area = contentsRect();
        QPainter painter(this);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
        const Qt::Alignment align = alignment();
        const qreal textHeight = WrappedMessageHeight(font(), text(), area.width());
        qreal y = area.top();
        if (align & Qt::AlignVCenter) y += std::max<qreal>(0, (area.height() - textHeight) / 2);
        if (align & Qt::AlignBottom) y += std::max<qreal>(0, area.height() - textHeight);
        for (const QString& paragraph : text().split(QLatin1Char('\n'))) {
            QTextLayout layout(paragraph, font());
            const qreal height = LayOutParagraph(layout, area.width());
            for (int i = 0; i < layout.lineCount(); ++i) {
                const QTextLine line = layout.lineAt(i);
                qreal x = area.left();
                if (align & Qt::AlignHCenter) x += (area.width() - line.naturalTextWidth()) / 2;
                if (align & Qt::AlignRight) x += area.width() - line.naturalTextWidth();
                line.draw(&painter, QPointF(x, y));
            }
            y += height;
        }
    }
};

}  // namespace

int WrappedMessageHeight(const QFont& font, const QString& text, int width) {
    qreal height = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        height += LayOutParagraph(layout, std::max(1, width));
    }
    return static_cast<int>(std::ceil(height));
}

TBaseStyledDialogForm::TBaseStyledDialogForm(const TStyledDialogFormSettings& styledFormSettings,
                                             const TStyledDialogOptions& styledOptions, QWidget* parent)
    : QDialog(parent), FStyledOptions(styledOptions), FStyledFormSettings(styledFormSettings) {
    setModal(true);
    ApplyKitStyle(*this);
    setAutoFillBackground(true);

    FButtonPanel = new QWidget(this);
    FButtonPanel->setProperty("kitRole", QStringLiteral("buttonPanel"));
    FButtonPanel->setAttribute(Qt::WA_StyledBackground, true);

    FTextBox = new TMessageTextBox(this);
    FTextBox->setAlignment(Qt::AlignCenter);
    FTextBox->setFont(font());
    FTextBox->setTextFormat(Qt::PlainText);

    FIconImage = new QLabel(this);
    FIconImage->setAttribute(Qt::WA_TranslucentBackground);

    FBGImage = new QLabel(this);
    FBGImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    FBGImage->hide();
    FBGImage->lower();
}

TBaseStyledDialogForm::~TBaseStyledDialogForm() = default;

void TBaseStyledDialogForm::Initialize() {
    if (FInitialized) return;
    FInitialized = true;
    ensurePolished();
    BuildControls();
    ArrangeControls();
}

QPushButton* TBaseStyledDialogForm::Button(int index) const {
    if (index < 0 || index >= ButtonCount()) return nullptr;
    return FButtonList[static_cast<size_t>(index)];
}

QPushButton* TBaseStyledDialogForm::DefaultButton() const {
    for (QPushButton* button : FButtonList)
        if (button->property("highlighted").toBool()) return button;
    return FButtonList.size() == 1 ? FButtonList.front() : nullptr;
}

namespace {

// The window a dialog is centred over: its parent's, else the active one.
QWidget* CentreWindow(const QWidget& dialog) {
    if (QWidget* parent = dialog.parentWidget()) return parent->window();
    QWidget* active = QApplication::activeWindow();
    return active && active != &dialog ? active : nullptr;
}

}  // namespace

QRect TBaseStyledDialogForm::ScreenArea() const {
    const QWidget* over = CentreWindow(*this);
    QScreen* screen = over && over->isVisible() ? over->screen() : nullptr;
    if (!screen && isVisible()) screen = this->screen();
    if (!screen) screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

int TBaseStyledDialogForm::MaxClientWidth() const {
    const QRect area = ScreenArea();
    return area.isEmpty() ? 0 : std::max(1, area.width() - 2 * kScreenMargin);
}

int TBaseStyledDialogForm::MaxClientHeight() const {
    // the title bar's room besides the margins
    const QRect area = ScreenArea();
    return area.isEmpty() ? 0 : std::max(1, area.height() - 4 * kScreenMargin);
}

void TBaseStyledDialogForm::HandlerButtonClick(int index) {
    FResultButton = index;
    FClosingByButton = true;
    done(QDialog::Accepted);
    FClosingByButton = false;
}

void TBaseStyledDialogForm::ChangeButtonCaption(const std::string& caption, int index) {
    QPushButton* button = Button(index);
    if (!button) return;
    button->setText(ToQString(caption));
    UpdateButtonWidth(*button, FStyledFormSettings.ButtonKeepMinWidth);
    PlaceButtons();
}

void TBaseStyledDialogForm::SetButtonEnabled(bool enabled, int index) {
    if (QPushButton* button = Button(index)) button->setEnabled(enabled);
}

void TBaseStyledDialogForm::reject() {
    if (FStyledFormSettings.FormDenyClose && !FClosingByButton) return;
    QDialog::reject();
}

void TBaseStyledDialogForm::keyPressEvent(QKeyEvent* event) {
    // Esc closes unless denied.
    if (event->key() == Qt::Key_Escape) {
        reject();
        event->accept();
        return;
    }
    // Return presses the button the user moved the focus to, else the default one (a control
    // that takes Return itself, such as a list, gets it first).
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        QPushButton* button = focused && std::find(FButtonList.begin(), FButtonList.end(), focused) != FButtonList.end()
                                  ? focused
                                  : DefaultButton();
        if (button && button->isVisible() && button->isEnabled()) button->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TBaseStyledDialogForm::closeEvent(QCloseEvent* event) {
    if (FStyledFormSettings.FormDenyClose && !FClosingByButton) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TBaseStyledDialogForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    AlignEdges();
}

void TBaseStyledDialogForm::showEvent(QShowEvent* event) {
    // Centred over the main window (the active one when the dialog opens), inside the free area
    // of its screen.
    if (!event->spontaneous()) {
        QRect frame = frameGeometry();
        if (QWidget* main = CentreWindow(*this); main && main->isVisible() && !parentWidget())
            frame.moveCenter(main->frameGeometry().center());
        if (const QRect area = ScreenArea(); !area.isEmpty()) {
            frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
            frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
        }
        if (frame.topLeft() != frameGeometry().topLeft()) move(frame.topLeft());
        // The focus starts on the default button rather than on the first one; a control of a
        // kind (an edit, a list) that comes first keeps it.
        if (QPushButton* button = DefaultButton()) {
            QWidget* first = nextInFocusChain();
            while (first != this &&
                   !(first->isEnabled() && first->isVisibleTo(this) && (first->focusPolicy() & Qt::TabFocus)))
                first = first->nextInFocusChain();
            if (first == this || std::find(FButtonList.begin(), FButtonList.end(), first) != FButtonList.end())
                button->setFocus(Qt::OtherFocusReason);
        }
    }
    QDialog::showEvent(event);
}

void TBaseStyledDialogForm::AlignEdges() {
    // The panel stays at the bottom and the background at the top right.
    FButtonPanel->setGeometry(0, height() - FButtonPanel->height(), width(), FButtonPanel->height());
    FBGImage->move(width() - FBGImage->width(), 0);
}

int TBaseStyledDialogForm::MeasureTextWidth(const QString& text, const QFont* font) const {
    return QFontMetrics(font ? *font : this->font()).horizontalAdvance(text);
}

int TBaseStyledDialogForm::MeasureTextHeight(const QString& text, const QFont* font) const {
    const QFontMetrics fm(font ? *font : this->font());
    const int lines = std::max<qsizetype>(1, text.count(QLatin1Char('\n')) + 1);
    return fm.height() * lines;
}

bool TBaseStyledDialogForm::TextBoxVisible() const { return !FTextBox->isHidden(); }

bool TBaseStyledDialogForm::IconVisible() const { return !FIconImage->isHidden(); }

int TBaseStyledDialogForm::GetIconBlockHeight() const {
    return IconVisible() ? FIconImage->height() + FStyledFormSettings.IconTopIndent : 0;
}

int TBaseStyledDialogForm::GetTextBlockHeight() const {
    if (!TextBoxVisible()) return 0;
    const int shown = FTextScroll ? FTextScroll->height() : FTextBox->height();
    return shown + FStyledFormSettings.TextBoxTopIndent + FStyledFormSettings.TextBoxBottomIndent;
}

int TBaseStyledDialogForm::GetButtonBlockHeight() const { return FButtonPanel->height(); }

int TBaseStyledDialogForm::GetFixedBlocksHeight() const {
    return GetIconBlockHeight() + GetTextBlockHeight() + GetButtonBlockHeight();
}

int TBaseStyledDialogForm::GetButtonsWidth() const {
    int w = 0;
    for (size_t i = 0; i < FButtonList.size(); ++i)
        w += FButtonList[i]->width() + (i > 0 ? FStyledFormSettings.ButtonInnerIndent : 0);
    return w;
}

void TBaseStyledDialogForm::SetClientWidth(int w) {
    if (FSizeable)
        resize(std::max({1, w, minimumWidth()}), height());
    else
        setFixedWidth(std::max(1, w));
    AlignEdges();
}

void TBaseStyledDialogForm::SetClientHeight(int h) {
    if (FSizeable)
        resize(width(), std::max({1, h, minimumHeight()}));
    else
        setFixedHeight(std::max(1, h));
    AlignEdges();
}

void TBaseStyledDialogForm::SetPicture(QLabel& image, const QPixmap& picture) {
    if (picture.isNull()) {
        image.clear();
        image.hide();
        return;
    }
    image.setPixmap(picture);
    image.resize(picture.size());
    image.show();
}

void TBaseStyledDialogForm::SetHighlightedStyle(QPushButton& button) {
    button.setProperty("highlighted", true);
    DrawBlueButtonRounded(button);
}

void TBaseStyledDialogForm::UpdateButtonWidth(QPushButton& button, bool keepMinWidth) {
    int w = MeasureTextWidth(button.text()) + 2 * FStyledFormSettings.ButtonTextOuterIndent;
    if (keepMinWidth) w = std::max(w, FStyledFormSettings.ButtonWidth);
    button.resize(w, button.height());
}

void TBaseStyledDialogForm::BuildControls() {
    ApplyCaption();
    ApplyIcon();
    ApplyMessages();
    CreateButtons();
    ApplyBackground();
    InitCustomControls();
}

void TBaseStyledDialogForm::ArrangeControls() {
    UpdateFormWidth();
    PlaceIcon();
    PlaceTextBox();
    PlaceButtonPanel();
    PlaceButtons();
    PlaceCustomControls();
    UpdateFormHeight();
    PlaceBackground();
}

void TBaseStyledDialogForm::ApplyCaption() {
    setWindowTitle(ToQString(FStyledOptions.Caption));
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (!FStyledFormSettings.FormDenyClose) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
}

void TBaseStyledDialogForm::ApplyIcon() {
    QString name;
    switch (FStyledOptions.IconType) {
        case sditOK: name = QStringLiteral("Icon_OK"); break;
        case sditWarning: name = QStringLiteral("Icon_Warning"); break;
        case sditError: name = QStringLiteral("Icon_Error"); break;
        case sditDeny: name = QStringLiteral("Icon_Deny"); break;
        case sditConfirmation: name = QStringLiteral("Icon_Confirmation"); break;
        case sditNone: break;
    }
    SetPicture(*FIconImage, name.isEmpty() ? QPixmap() : KitPicture(name));
}

void TBaseStyledDialogForm::ApplyMessages() {
    if (FStyledOptions.Messages.empty()) {
        FTextBox->clear();
        FTextBox->hide();
        return;
    }
    QStringList lines;
    for (const std::string& line : FStyledOptions.Messages) lines << MessageDisplayText(line);
    FTextBox->setText(lines.join(QLatin1Char('\n')));
    FTextBox->show();
    if (FStyledFormSettings.TextBoxAutoSize) {
        // As wide as the longest line, as high as the lines; no wider than the screen lets the
        // dialog be, the lines then wrapped.
        int w = 0;
        for (const QString& line : FTextBox->text().split(QLatin1Char('\n')))
            w = std::max(w, MeasureTextWidth(line, &FTextBox->font()));
        w += 2;
        if (const int most = MaxClientWidth() - 2 * FStyledFormSettings.TextBoxOuterIndent; most > 0)
            w = std::min(w, most);
        FTextBox->resize(w, MeasureTextHeight(FTextBox->text(), &FTextBox->font()));
    }
}

void TBaseStyledDialogForm::CreateButtons() {
    const auto& s = FStyledFormSettings;
    for (size_t i = 0; i < FStyledOptions.ButtonCaptions.size(); ++i) {
        const QString caption = ToQString(FStyledOptions.ButtonCaptions[i]);
        auto* button = new QPushButton(caption, FButtonPanel);
        const int index = static_cast<int>(i);
        button->setGeometry(index * s.ButtonWidth, (s.PanelHeight - s.ButtonHeight) / 2, s.ButtonWidth, s.ButtonHeight);
        button->setProperty("tag", index);
        button->setCursor(Qt::PointingHandCursor);
        // Return is the dialog's (`keyPressEvent`): no button presses itself on it.
        button->setAutoDefault(false);
        button->setDefault(false);
        connect(button, &QPushButton::clicked, this, [this, index] { HandlerButtonClick(index); });
        const bool highlighted =
            std::any_of(FStyledOptions.HighlightedButtons.begin(), FStyledOptions.HighlightedButtons.end(),
                        [&](const std::string& h) { return ToQString(h).compare(caption, Qt::CaseInsensitive) == 0; });
        if (highlighted) SetHighlightedStyle(*button);
        if (s.ButtonAutoWidth) UpdateButtonWidth(*button, s.ButtonKeepMinWidth);
        FButtonList.push_back(button);
    }
}

void TBaseStyledDialogForm::ApplyBackground() {
    QString name;
    if (FStyledOptions.ApplicationType == sdatVexa)
        name = QStringLiteral("BG_Vexa");
    else if (FStyledOptions.ApplicationType == sdatTalvir)
        name = QStringLiteral("BG_Talvir");
    SetPicture(*FBGImage, name.isEmpty() ? QPixmap() : KitPicture(name));
    FBGImage->lower();
}

void TBaseStyledDialogForm::UpdateFormWidth() {
    const auto& s = FStyledFormSettings;
    int w = s.FormWidth;
    if (TextBoxVisible() && s.TextBoxAutoSize) w = std::max(s.FormWidth, FTextBox->width() + 2 * s.TextBoxOuterIndent);
    w = std::max(w, GetButtonsWidth() + 2 * s.ButtonOuterIndent);
    w = std::max(w, GetCustomMinWidth());
    // Within the screen: the text wraps, a kind's controls take the width they are given (only
    // the row of buttons, which cannot wrap, keeps its own).
    if (const int most = MaxClientWidth(); most > 0)
        w = std::max(std::min(w, most), GetButtonsWidth() + 2 * s.ButtonOuterIndent);
    SetClientWidth(w);
}

void TBaseStyledDialogForm::PlaceIcon() {
    if (IconVisible()) FIconImage->move((ClientWidth() - FIconImage->width()) / 2, FStyledFormSettings.IconTopIndent);
}

void TBaseStyledDialogForm::PlaceTextBox() {
    const auto& s = FStyledFormSettings;
    int w = FTextScroll ? FTextScroll->width() : FTextBox->width();
    if (!s.TextBoxAutoSize) w = ClientWidth() - 2 * s.TextBoxOuterIndent;
    w = std::max(1, w);
    FTextBox->setWordWrap(true);
    Qt::Alignment align = Qt::AlignVCenter;
    align |= s.TextAlign == sdhaLeft ? Qt::AlignLeft : s.TextAlign == sdhaRight ? Qt::AlignRight : Qt::AlignHCenter;
    FTextBox->setAlignment(align);
    const int top = GetIconBlockHeight() + s.TextBoxTopIndent;
    const int h = TextBoxVisible() ? WrappedMessageHeight(FTextBox->font(), FTextBox->text(), w) : FTextBox->height();
    // A text higher than the screen leaves it room for scrolls within that room.
    const int room = MaxClientHeight() - top - s.TextBoxBottomIndent - s.PanelHeight;
    const int line = QFontMetrics(FTextBox->font()).height();
    if (!TextBoxVisible() || room < 3 * line || h <= room) {
        if (FTextScroll) {
            FTextBox->setParent(this);
            FTextBox->show();
            delete FTextScroll;
            FTextScroll = nullptr;
        }
        FTextBox->setGeometry((ClientWidth() - w) / 2, top, w, h);
        return;
    }
    if (!FTextScroll) {
        FTextScroll = new QScrollArea(this);
        FTextScroll->setFrameShape(QFrame::NoFrame);
        FTextScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FTextScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        FTextScroll->setWidgetResizable(false);
        FTextScroll->viewport()->setAutoFillBackground(false);
        FTextScroll->setAutoFillBackground(false);
        FTextScroll->setWidget(FTextBox);  // the box is the scroll area's now
        FTextScroll->show();
    }
    FTextScroll->setGeometry((ClientWidth() - w) / 2, top, w, room);
    const int inner = std::max(1, w - FTextScroll->verticalScrollBar()->sizeHint().width());
    FTextBox->resize(inner, WrappedMessageHeight(FTextBox->font(), FTextBox->text(), inner));
}

void TBaseStyledDialogForm::PlaceButtonPanel() {
    FButtonPanel->setGeometry(0, std::max(0, ClientHeight() - FStyledFormSettings.PanelHeight), ClientWidth(),
                              FStyledFormSettings.PanelHeight);
}

void TBaseStyledDialogForm::PlaceButtons() {
    const auto& s = FStyledFormSettings;
    const int panelWidth = FButtonPanel->width();
    int x = s.ButtonOuterIndent;
    if (s.ButtonAlign == sdhaCenter)
        x = (panelWidth - GetButtonsWidth()) / 2;
    else if (s.ButtonAlign == sdhaRight)
        x = panelWidth - GetButtonsWidth() - s.ButtonOuterIndent;
    for (QPushButton* button : FButtonList) {
        button->move(x, (s.PanelHeight - s.ButtonHeight) / 2);
        x += button->width() + s.ButtonInnerIndent;
    }
}

void TBaseStyledDialogForm::UpdateFormHeight() {
    SetClientHeight(std::max({GetFixedBlocksHeight(), FStyledFormSettings.FormHeight, GetRequiredHeight()}));
}

void TBaseStyledDialogForm::PlaceBackground() { FBGImage->move(ClientWidth() - FBGImage->width(), 0); }

}  // namespace cvp
