/*
 * Wires a one-line command entry whose text can come from typing, the completion popup, the recent
 * list or SetText. The run button and Enter end in Execute, which updates the recent lines before
 * calling OnExecute. The combo box mirrors the caller's vector: Execute changes the vector, and
 * FillRecent then rebuilds the combo from it. FFilling marks index changes made by the code, so
 * that they don't overwrite the edit the way a user's choice does.
 */
#include "engine/forms/main/KeyInPanel.h"

#include "engine/app/commands/PLListener.h"

#include "platform/Utf8.h"
#include "infrastructure/QtText.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>
#include <QToolButton>

namespace cvp {

namespace {}  // namespace

TKeyInPanel::TKeyInPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(KeyInLineName);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    peCommands = new QLineEdit(this);
    peCommands->setObjectName("peCommands");
    peCommands->setMinimumWidth(260);
    FLines = new QStringListModel(this);
    Completer = new QCompleter(FLines, this);
    Completer->setCaseSensitivity(Qt::CaseInsensitive);
    Completer->setCompletionMode(QCompleter::PopupCompletion);
    peCommands->setCompleter(Completer);
    peCommands->installEventFilter(this);
    // The open completion list takes the keys; Enter there runs the line too (filters installed
    // later see the keys first, before the completer's own).
    Completer->popup()->installEventFilter(this);
    cbKeyIn = new QComboBox(this);
    cbKeyIn->setObjectName("cbKeyIn");
    cbKeyIn->setToolTip(QString::fromUtf8("Последние команды"));
    cbKeyIn->setFixedWidth(18);
    cbKeyIn->view()->setMinimumWidth(227);
    btnBrowse = new QToolButton(this);
    btnBrowse->setObjectName("btnBrowse");
    btnBrowse->setToolTip(QString::fromUtf8("Выбрать команду"));
    btnBrowse->setText("...");
    btnBrowse->setAutoRaise(true);
    btnExecute = new QToolButton(this);
    btnExecute->setObjectName("btnExecute");
    btnExecute->setToolTip(QString::fromUtf8("Выполнить команду"));
    btnExecute->setText(QString::fromUtf8("▶"));
    btnExecute->setAutoRaise(true);
    lay->addWidget(peCommands, 1);
    lay->addWidget(cbKeyIn);
    lay->addWidget(btnBrowse);
    lay->addWidget(btnExecute);
    connect(btnExecute, &QToolButton::clicked, this, [this] { Execute(); });
    connect(btnBrowse, &QToolButton::clicked, this, [this] {
        if (OnBrowse) OnBrowse();
    });
    // A chosen recent line becomes the key-in text; closing the list gives the edit the focus.
    connect(cbKeyIn, &QComboBox::activated, this, [this](int index) {
        // activated also fires when the line that is already current is picked again, which
        // currentIndexChanged doesn't report, so an edited text can be replaced by the same recent
        // line once more.
        if (index >= 0) peCommands->setText(cbKeyIn->itemText(index));
        peCommands->setFocus();
    });
    connect(cbKeyIn, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Covers index changes made without opening the list, such as with the mouse wheel.
        if (!FFilling && index >= 0) peCommands->setText(cbKeyIn->itemText(index));
    });
}

void TKeyInPanel::SetRecent(std::vector<std::string>* recent) {
    // Only the pointer is kept and Execute inserts into the vector, so it must outlive the panel
    // or be replaced first. With null the combo is emptied and runs are not recorded.
    FRecent = recent;
    FillRecent();
}

void TKeyInPanel::FillRecent() {
    // A combo box makes the first item added to an empty list current; without the flag that would
    // overwrite the edit's text.
    FFilling = true;
    cbKeyIn->clear();
    if (FRecent)
        for (const std::string& s : *FRecent) cbKeyIn->addItem(Q(s));
    // No line is current after a refill, so the next Up or Down starts from an end of the list
    // again.
    cbKeyIn->setCurrentIndex(-1);
    FFilling = false;
}

void TKeyInPanel::SetCommandLines(const std::vector<std::string>& lines) {
    QStringList l;
    for (const std::string& s : lines) l << Q(s);
    FLines->setStringList(l);
}

std::string TKeyInPanel::Text() const { return peCommands->text().toStdString(); }

void TKeyInPanel::SetText(const std::string& text) { peCommands->setText(Q(text)); }

void TKeyInPanel::Execute() {
    const std::string text = Text();
    // Trimming serves only this test for a blank line; the text recorded and run keeps its blanks.
    if (utf8::Trim(text).empty()) return;
    if (FRecent) {
        if (FRecent->empty())
            FRecent->push_back(text);
        else if (utf8::Upper(text) != utf8::Upper(FRecent->front()))
            FRecent->insert(FRecent->begin(), text);
        FillRecent();
    }
    if (OnExecute) OnExecute(text);
}

// The position -1 is a stop of its own that empties the edit, and stepping wraps through it. With
// three lines, Up from -1 visits 2, 1, 0 and -1 again, while Down visits 0, 1, 2 and -1.
bool TKeyInPanel::StepRecent(bool up) {
    const int n = cbKeyIn->count();
    if (n == 0) return false;
    int i = cbKeyIn->currentIndex();
    if (up)
        i = i < 0 ? n - 1 : i - 1;
    else
        i = i < 0 ? 0 : (i >= n - 1 ? -1 : i + 1);
    FFilling = true;
    cbKeyIn->setCurrentIndex(i);
    FFilling = false;
    peCommands->setText(i < 0 ? QString() : cbKeyIn->itemText(i));
    return true;
}

bool TKeyInPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Completer->popup() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // the completion chosen in the list, else the text as typed
            const QModelIndex chosen = Completer->popup()->currentIndex();
            if (chosen.isValid()) peCommands->setText(chosen.data().toString());
            Completer->popup()->hide();
            // run once the list's key event is over: a dialog the line opens would not get the
            // keyboard from within it
            QMetaObject::invokeMethod(
                this, [this] { Execute(); }, Qt::QueuedConnection);
            // The key is consumed here so that the popup and the completer don't handle it as
            // well.
            return true;
        }
    }
    if (watched == peCommands && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // While the completion list is visible, Enter and the arrows belong to it, so the edit's
        // own handling of them stands back.
        const bool popup = Completer->popup() && Completer->popup()->isVisible();
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !popup) {
            Execute();
            return true;
        }
        if ((k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) && !popup) return StepRecent(k->key() == Qt::Key_Up);
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace cvp
