/*
 * Asks the desktop's file manager over the D-Bus session bus to show a file, and gives false for
 * an empty name, a missing file, no bus or a failed call.
 */
#include "planner/model/Utils.Files.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace cvp {

bool SelectFileInExplorer(const std::string& FileName) {
    if (FileName.empty()) return false;
    QFileInfo info(QString::fromStdString(FileName));
    if (!info.exists()) return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded)} << QString();
    // Blocks the calling thread for up to 5 seconds; a timeout or an absent service comes back as
    // an error message, not as a reply.
    QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace cvp
