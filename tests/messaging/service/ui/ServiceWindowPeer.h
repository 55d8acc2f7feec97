#pragma once
// Sends one message to a running service window over a raw MLLP peer on 127.0.0.1 and waits for
// the window's row of it.

#include "messaging/service/ui/TfValServ.h"
#include "tests/platform/net/MllpTestPeer.h"

#include <gtest/gtest.h>

inline ::testing::AssertionResult sendToServiceWindow(MllpTestPeer& peer, quint16 port, TfValServ& window,
                                                      const QByteArray& message) {
    const int rows = window.Service().model().rowCount();
    if (peer.socket.state() != QAbstractSocket::ConnectedState && !peer.connectTo(port))
        return ::testing::AssertionFailure() << "no connection to port " << port;
    peer.write('\x0B' + message + "\x1C\r");
    if (!waitUntil([&] { return window.Service().model().rowCount() > rows; }, 10000))
        return ::testing::AssertionFailure() << "no row for the message within 10 s";
    return ::testing::AssertionSuccess();
}
