#pragma once
// The Qt windows of picking: the pick list (`TPickListForm`), a small list without a frame that
// floats at the model's position, follows the pointer over its rows and picks the row under a
// click; and the hover hint (`TPickHint`), one line of text next to the pointer.
#include <QLabel>
#include <QListWidget>

namespace cvp {

class TPickListForm;
struct TPickHint;

class TPickListWindow final : public QListWidget {
public:
    explicit TPickListWindow(QWidget* parent = nullptr);
    // Shows that model; null: the model goes, the window hides.
    void Attach(TPickListForm* form);
    // Takes the model's rows, focus, position and visibility.
    void Refresh();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TPickListForm* FForm = nullptr;
    int FWidth = 120;
};

class TPickHintWindow final : public QLabel {
public:
    explicit TPickHintWindow(QWidget* parent = nullptr);
    void Mirror(const TPickHint& hint);
};

// Installs one pick list window and one hint window for the process (idempotent).
void InstallPickWindows();
TPickListWindow* PickListWindow();
TPickHintWindow* PickHintWindow();

}  // namespace cvp
