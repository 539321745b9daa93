#pragma once
// Reading one request from the bytes a connection has sent so far.
#include <QByteArray>

enum class Tach {
    ChoDau,   // the headers have not ended yet
    ChoThan,  // the headers have ended, the announced body has not come whole
    TuChoi,   // no answer can be given: too large, unreadable length, not UTF-8
    Du,       // a whole request
};

struct YeuCau {
    QByteArray dong;  // the request line
    bool coOrigin = false;
    QByteArray than;
};

// Looks for one whole request in what has arrived: its headers up to the blank line, then as
// many body bytes as Content-Length announces (without one, the body is what came along).
// With `daHet` nothing more will come (the client has ended its sending side, or has gone quiet
// before ending its headers, as displays that send the request in one packet without the blank
// line do): what came is the request, with the body that came along.
// `timTu`: the blank line is known not to start before this offset (what an earlier call that
// found the headers unfinished has searched), so headers that come a byte at a time are not
// searched anew.
Tach tachYeuCau(const QByteArray& du, YeuCau& yeuCau, bool daHet = false, qsizetype timTu = 0);
