#pragma once
// `TBlockedCloseFilter`: the window manager's close of a window that a modal window blocks never
// reaches that window (Qt drops it). On X11 the filter sees the request first and hands it to a
// callback, which says whether it takes it (Qt then drops nothing it did not see); on other
// platforms it does nothing. Main thread only.
#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace cvp {

class TBlockedCloseFilter : public QAbstractNativeEventFilter {
public:
    TBlockedCloseFilter(QWidget* window, std::function<bool()> onBlockedClose);
    ~TBlockedCloseFilter() override;
    TBlockedCloseFilter(const TBlockedCloseFilter&) = delete;
    TBlockedCloseFilter& operator=(const TBlockedCloseFilter&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> FWindow;
    std::function<bool()> FOnBlockedClose;
    uint32_t FProtocols = 0;  // the atoms WM_PROTOCOLS and WM_DELETE_WINDOW; 0 off X11
    uint32_t FDelete = 0;
};

}  // namespace cvp
