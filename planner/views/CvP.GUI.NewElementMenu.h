#pragma once
// `TNewElementMenuFrame`: the "Создать" popup menu of the main window's "Добавить" button: the batch
// TK wizard, the TK variant dialog, and two notes on where the other elements are made. Open it
// with `Execute(screenPos, project)` (it lives on its own popup form).
#include "planner/model/gui/CvP.Common.PopupMenu.h"

#include <memory>

class QLabel;
class QPushButton;

namespace cvp {

class TMessageReceiver;
struct TPostedMessage;

class TNewElementMenuFrame : public TPopupMenuFrame {
    Q_OBJECT
public:
    static constexpr uint32_t WM_RUN_ITEM = 1025;  // WM_USER + 1

    explicit TNewElementMenuFrame(QWidget* AOwner = nullptr);

    QLabel* lbCaption = nullptr;
    QWidget* pnButtons = nullptr;
    std::vector<QPushButton*> Buttons;

private:
    void OnMessage(const TPostedMessage& message);
    std::shared_ptr<TMessageReceiver> FReceiver;
};

}  // namespace cvp
