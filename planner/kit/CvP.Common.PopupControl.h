#pragma once
// Drop-down content of a popup edit: `TPopupEdit` is a line edit with a drop-down button whose drop-down
// shows a `TCommonPopupControlFrame`; the frame keeps what is chosen (`StoreSelection`), tells the text to
// show (`GetDisplayText`) and closes the drop-down (`ClosePopup`).
#include "planner/kit/CvP.Common.Frame.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace cvp {

class TCommonPopupControlFrame;

class TPopupEdit : public QWidget {
    Q_OBJECT
public:
    explicit TPopupEdit(QWidget* parent = nullptr);
    ~TPopupEdit() override;

    // The frame shown in the drop-down; the edit owns it from now on.
    void SetPopupControl(TCommonPopupControlFrame* frame);
    TCommonPopupControlFrame* PopupControl() const { return FFrame; }

    QString EditingText() const;
    void SetEditingText(const QString& text);
    void DropDown();
    void CloseUp();
    bool DroppedDown() const;
    QLineEdit* Edit() const { return FEdit; }

Q_SIGNALS:
    // Before the drop-down shows.
    void PopupInit();
    // After the drop-down has closed, however it closed.
    void PopupClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* FEdit = nullptr;
    QToolButton* FButton = nullptr;
    QWidget* FContainer = nullptr;  // the drop-down window, a child of the edit
    TCommonPopupControlFrame* FFrame = nullptr;
};

class TCommonPopupControlFrame : public TCommonCvPFrame {
    Q_OBJECT
public:
    explicit TCommonPopupControlFrame(QWidget* parent = nullptr) : TCommonCvPFrame(parent) {}

    TPopupEdit* PopupEdit() const { return FPopupEdit.data(); }
    void SetPopupEdit(TPopupEdit* edit) { FPopupEdit = edit; }

    virtual QString GetDisplayText() = 0;
    virtual void StoreSelection() = 0;
    // Nothing without an edit. With accept the choice is kept and shown in the edit; the drop-down closes.
    virtual void ClosePopup(bool accept);

private:
    QPointer<TPopupEdit> FPopupEdit;
};

}  // namespace cvp
