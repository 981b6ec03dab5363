/*
 * Recognises a window manager's close request among the raw xcb events and passes it to the
 * callback only while another window's modal state blocks the target.
 */
#include "planner/main/BlockedClose.h"

#include <QApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace cvp {
namespace {

// Waits for the server's reply; 0 means failure. The reply is allocated by xcb and freed here.
uint32_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const uint32_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

}  // namespace

TBlockedCloseFilter::TBlockedCloseFilter(QWidget* window, std::function<bool()> onBlockedClose)
    : FWindow(window), FOnBlockedClose(std::move(onBlockedClose)) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    FProtocols = Atom(connection, "WM_PROTOCOLS");
    FDelete = Atom(connection, "WM_DELETE_WINDOW");
    // Without both atoms no request could be recognised, so the filter is not installed.
    if (FProtocols && FDelete) qApp->installNativeEventFilter(this);
}

TBlockedCloseFilter::~TBlockedCloseFilter() {
    if (qApp) qApp->removeNativeEventFilter(this);
}

bool TBlockedCloseFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !FWindow || !FOnBlockedClose) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The mask drops the top bit, which marks events sent by another client: 0xA1 becomes 0x21, a
    // client message.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* request = static_cast<const xcb_client_message_event_t*>(message);
    if (request->format != 32 || request->type != FProtocols || request->data.data32[0] != FDelete) return false;
    // The attribute is tested first because winId() would create a native window.
    if (!FWindow->testAttribute(Qt::WA_WState_Created) || request->window != FWindow->winId()) return false;
    // Qt lets the close through itself unless a modal window blocks this one.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == FWindow || modal->window() == FWindow) return false;
    // Returning true ends Qt's handling of the event.
    return FOnBlockedClose();
}

}  // namespace cvp
