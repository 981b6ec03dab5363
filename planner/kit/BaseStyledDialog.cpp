#include "planner/kit/BaseStyledDialog.h"

#include "planner/kit/Helper.cxButton.h"
#include "planner/kit/KitStyle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>

#include <algorithm>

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

TBaseStyledDialogForm::TBaseStyledDialogForm(const TStyledDialogFormSettings& styledFormSettings,
                                             const TStyledDialogOptions& styledOptions, QWidget* parent)
    : QDialog(parent), FStyledOptions(styledOptions), FStyledFormSettings(styledFormSettings) {
    setModal(true);
    ApplyKitStyle(*this);
    setAutoFillBackground(true);

    FButtonPanel = new QWidget(this);
    FButtonPanel->setProperty("kitRole", QStringLiteral("buttonPanel"));
    FButtonPanel->setAttribute(Qt::WA_StyledBackground, true);

    FTextBox = new QLabel(this);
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
    // Esc closes unless denied; Enter presses nothing (there is no default button).
    if (event->key() == Qt::Key_Escape) {
        reject();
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
    // Centred over the main window (the active one when the dialog opens).
    if (!parentWidget()) {
        if (QWidget* main = QApplication::activeWindow(); main && main != this)
            move(main->frameGeometry().center() - rect().center());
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
    return TextBoxVisible()
               ? FTextBox->height() + FStyledFormSettings.TextBoxTopIndent + FStyledFormSettings.TextBoxBottomIndent
               : 0;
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

int TBaseStyledDialogForm::WrappedTextHeight(const QLabel& label, int width) const {
    const QFontMetrics fm(label.font());
    const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20),
                                    static_cast<int>(label.alignment()) | Qt::TextWordWrap, label.text());
    return std::max(r.height(), fm.height());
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
        // As wide as the longest line, as high as the lines.
        int w = 0;
        for (const QString& line : FTextBox->text().split(QLatin1Char('\n')))
            w = std::max(w, MeasureTextWidth(line, &FTextBox->font()));
        FTextBox->resize(w + 2, MeasureTextHeight(FTextBox->text(), &FTextBox->font()));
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
    SetClientWidth(w);
}

void TBaseStyledDialogForm::PlaceIcon() {
    if (IconVisible()) FIconImage->move((ClientWidth() - FIconImage->width()) / 2, FStyledFormSettings.IconTopIndent);
}

void TBaseStyledDialogForm::PlaceTextBox() {
    const auto& s = FStyledFormSettings;
    int w = FTextBox->width();
    if (!s.TextBoxAutoSize) w = ClientWidth() - 2 * s.TextBoxOuterIndent;
    w = std::max(1, w);
    FTextBox->setWordWrap(true);
    Qt::Alignment align = Qt::AlignVCenter;
    align |= s.TextAlign == sdhaLeft ? Qt::AlignLeft : s.TextAlign == sdhaRight ? Qt::AlignRight : Qt::AlignHCenter;
    FTextBox->setAlignment(align);
    const int h = TextBoxVisible() ? WrappedTextHeight(*FTextBox, w) : FTextBox->height();
    FTextBox->setGeometry((ClientWidth() - w) / 2, GetIconBlockHeight() + s.TextBoxTopIndent, w, h);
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
