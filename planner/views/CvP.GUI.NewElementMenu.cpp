/*
 * Fills a popup with a grid of picture buttons, one per kind of element. Each row of a local table
 * becomes both a menu item in the base class and a button, tied together by their position. A
 * click only posts that position to the frame's own receiver; `OnMessage` later picks the item and
 * runs its `Click`. The button order and the item order therefore have to stay the same.
 */
#include "planner/views/CvP.GUI.NewElementMenu.h"

#include "planner/model/gui/CvP.Dialogs.h"
#include "planner/views/CvP.GUI.BatchTKWizard.h"
#include "planner/views/CvP.GUI.PopupObjectDialog.h"
#include "platform/Dispatcher.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace cvp {
namespace {

// The 48 × 48 pictures of the buttons, drawn here: a sheet with a mark per kind of element.
QIcon ButtonImage(int index) {
    QPixmap picture(48, 48);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.drawRoundedRect(QRectF(8, 4, 32, 40), 3, 3);
    for (int i = 0; i < index - 2; ++i) p.drawLine(14, 14 + i * 7, 34, 14 + i * 7);
    return QIcon(picture);
}

// A window that the application owns once shown, freed by its creator otherwise.
template <class T>
std::shared_ptr<IPopupFrame> Floating(T* window) {
    // The deleter runs when the last shared pointer goes. A window that has a parent by then is
    // left for that parent to delete. The cast leads from the interface back to the window type,
    // whose `parent` is asked.
    return std::shared_ptr<IPopupFrame>(window, [](IPopupFrame* w) {
        auto* t = static_cast<T*>(w);
        if (!t->parent()) delete t;
    });
}

}  // namespace

TNewElementMenuFrame::TNewElementMenuFrame(QWidget* AOwner) : TPopupMenuFrame(AOwner) {
    resize(475, 345);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    // The number is the same colour with blue in the high byte: 0x584946.
    palette.setColor(QPalette::Window, QColor(0x46, 0x49, 0x58));  // 5785926
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 8, 32, 32);
    lbCaption = new QLabel(QString::fromUtf8("Создать"), this);
    QFont font("Segoe UI");
    font.setPixelSize(13);
    font.setBold(true);
    lbCaption->setFont(font);
    lbCaption->setStyleSheet("color: white;");
    lbCaption->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(lbCaption);
    pnButtons = new QWidget(this);
    auto* flow = new QGridLayout(pnButtons);
    flow->setContentsMargins(0, 0, 0, 0);
    // 8 pixels around each button, so 16 between two.
    flow->setSpacing(16);
    layout->addWidget(pnButtons, 1);

    struct TRow {
        const char* Caption;
        int Image;
        TPopupFrameCreate Create;
    };
    const TRow rows[] = {
        {"Варианты тех. паспортов\rмассовое создание", 6,
         [] { return std::shared_ptr<IPopupFrame>(std::make_shared<TBatchTKWizardDialog>()); }},
        {"Вариант базового решения", 3,
         [] {
             return std::shared_ptr<IPopupFrame>(std::make_shared<TCvPElementMenuDialog>(
                 "Для этого в ЦИМ добавьте ссылку на вариант надпроектного решения в коллекцию \"Применяем. варианты "
                 "надпроектных решений\" проекта"));
         }},
        {"Вариант раздела\rтех. паспорта", 4, [] { return Floating(new TPopupObjectDialogFrame()); }},
        {"Вариант\rтех. паспорта", 5,
         [] {
             return std::shared_ptr<IPopupFrame>(std::make_shared<TCvPElementMenuDialog>(
                 "Для добавления варианта тех. паспорта, для отдельного помещения в дереве ЦИМ под объектом проектных "
                 "решений по помещению в папке \"Тех. паспорт (варианты)\" создайте объект класса \"Технологический "
                 "паспорт (стадия П, вариант)\""));
         }},
    };
    int index = 0;
    for (const TRow& row : rows) {
        AddItem(row.Caption, row.Caption, row.Create);
        // The picture above the caption, which wraps at word ends within the button.
        const QString caption = QString::fromUtf8(row.Caption).replace(QChar('\r'), QChar('\n'));
        auto* button = new QPushButton(pnButtons);
        button->setFixedSize(120, 120);
        button->setAccessibleName(caption);
        auto* face = new QVBoxLayout(button);
        face->setContentsMargins(4, 8, 4, 4);
        face->setSpacing(4);
        auto* picture = new QLabel(button);
        picture->setPixmap(ButtonImage(row.Image).pixmap(48, 48));
        picture->setAlignment(Qt::AlignHCenter);
        auto* text = new QLabel(caption, button);
        text->setObjectName(QStringLiteral("caption"));
        text->setWordWrap(true);
        QFont small = text->font();
        small.setPixelSize(11);
        text->setFont(small);
        text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        text->setStyleSheet("color: white; background: transparent;");
        // The labels cover the button's face; letting the mouse through makes the button itself
        // the target of hover and clicks.
        for (QLabel* label : {picture, text}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
        face->addWidget(picture);
        face->addWidget(text, 1);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet("QPushButton { color: white; background: rgb(88, 91, 108); border: none; }");
        button->setProperty("menuItem", index);
        // The item runs from the message, after the click has returned.
        connect(button, &QPushButton::clicked, this,
                [this, index] { Dispatcher().PostMessage(FReceiver, WM_RUN_ITEM, index); });
        // Three to a row: index 3 goes to row 1, column 0. The width of 475 less two margins of 32
        // leaves 411, and three buttons with two gaps need 3 × 120 + 2 × 16 = 392.
        flow->addWidget(button, index / 3, index % 3, Qt::AlignLeft | Qt::AlignTop);
        Buttons.push_back(button);
        ++index;
    }
    // Created after the buttons that use it: their handlers read the member at click time, not
    // when they are connected.
    FReceiver = std::make_shared<TMessageReceiver>([this](const TPostedMessage& m) { OnMessage(m); });
}

void TNewElementMenuFrame::OnMessage(const TPostedMessage& message) {
    if (message.Msg != WM_RUN_ITEM) return;
    const auto index = static_cast<std::size_t>(message.WParam);
    // An index past the item list is ignored; -1 would become a huge `std::size_t` and fail the
    // same test.
    if (index < Items().size()) Items()[index]->Click();
}

}  // namespace cvp
