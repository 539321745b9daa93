/*
 * Builds complete HTTP replies as byte arrays; the fixed ones are made on first use and shared by
 * all serving threads, since C++ initialises a local static once even under concurrent calls.
 */
#include "lanserver/TraLoi.h"

#include <QString>

QByteArray traLoi(int ma, QByteArrayView than) {
    QByteArray kq;
    kq.reserve(160 + than.size());
    kq += "HTTP/1.1 ";
    kq += QByteArray::number(ma);
    kq += ma == 200 ? " OK" : " ERR";
    kq += "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: ";
    // Counted in bytes, not characters: {"ok":true} gives 11, and accented letters count their
    // full UTF-8 length.
    kq += QByteArray::number(than.size());
    kq += "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
    kq += than;
    return kq;
}

const QByteArray& traLoiChuaDoc() {
    static const QByteArray kq = traLoi(503, QStringLiteral("{\"error\":\"chưa đọc được cảm biến\"}").toUtf8());
    return kq;
}

const QByteArray& traLoiKhongCo() {
    static const QByteArray kq = traLoi(404, "{\"error\":\"not found\"}");
    return kq;
}

const QByteArray& traLoiLenh(bool ok) {
    static const QByteArray duoc = traLoi(200, "{\"ok\":true}");
    static const QByteArray khong = traLoi(400, "{\"ok\":false}");
    return ok ? duoc : khong;
}
