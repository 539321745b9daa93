#pragma once
// The replies' bytes on the wire.
#include <QByteArray>
#include <QByteArrayView>

// A whole reply: status line, the four headers and the body.
QByteArray traLoi(int ma, QByteArrayView than);

// The fixed replies, made once.
const QByteArray& traLoiChuaDoc();  // no reading yet
const QByteArray& traLoiKhongCo();  // any other method or path
const QByteArray& traLoiLenh(bool ok);
