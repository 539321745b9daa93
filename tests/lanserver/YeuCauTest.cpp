/*
 * Checks how a request is cut out of the bytes received so far and how the JSON replies look on
 * the wire. tachYeuCau is given the buffer, and its verdict says whether to wait for more headers,
 * wait for more body, refuse, or use the filled YeuCau. The tests run it over whole buffers and
 * over a growing one, then compare reply bytes. No socket is opened, so the end of input is only
 * an argument.
 */
#include "lanserver/TraLoi.h"
#include "lanserver/WebNha.h"
#include "lanserver/YeuCau.h"

#include <gtest/gtest.h>

namespace {

// Gives a failed comparison a word to print. The switch has no default, which lets compilers that
// check enum switches point out a verdict added later; the final return is for values outside the
// enum.
const char* ten(Tach t) {
    switch (t) {
    case Tach::ChoDau: return "ChoDau";
    case Tach::ChoThan: return "ChoThan";
    case Tach::TuChoi: return "TuChoi";
    case Tach::Du: return "Du";
    }
    return "?";
}

TEST(YeuCau, SplitsWhatHasArrived) {
    // With the 12 bytes put before it in the table, this goes past toiDaByte. That row has no
    // blank line either, so without the limit it would wait for more headers.
    const QByteArray to(WebNha::toiDaByte, 'a');
    const struct {
        QByteArray du;
        // True once no more bytes will come. An unfinished request is then taken as it stands: one
        // body byte out of 4 announced waits while this is false and is Du when it is true.
        bool daHet;
        Tach ketQua;
        QByteArray dong;  // when Du
        QByteArray than;
        // The value of the header does not matter, so "null" counts. Case and spaces around the
        // name are ignored, but X-Origin is another header.
        bool coOrigin;
    } cacCa[] = {
        {"GET /do HTTP/1.1\r\nHost: mac\r\n\r\n", false, Tach::Du, "GET /do HTTP/1.1", "", false},
        {"\r\n\r\nGET /do HTTP/1.1\r\n\r\n", false, Tach::Du, "GET /do HTTP/1.1", "", false},
        {"GET /do HTTP/1.1\r\nHost: mac\r\n", false, Tach::ChoDau, {}, {}, false},
        {"GET /do HTTP/1.1\r\nHost: mac\r\n", true, Tach::Du, "GET /do HTTP/1.1", "", false},
        {"GET /do", true, Tach::Du, "GET /do", "", false},
        {"", false, Tach::ChoDau, {}, {}, false},
        // The body is as long as announced; what comes after it is not read.
        {"POST /lenh\r\nContent-Length: 4\r\n\r\n{\"a\"", false, Tach::Du, "POST /lenh", "{\"a\"", false},
        {"POST /lenh\r\nContent-Length: 4\r\n\r\n{\"a\"}junk", false, Tach::Du, "POST /lenh", "{\"a\"", false},
        {"POST /lenh\r\ncontent-length:  4 \r\n\r\n{\"a\"", false, Tach::Du, "POST /lenh", "{\"a\"", false},
        {"POST /lenh\r\nContent-Length: 4\r\n\r\n{", false, Tach::ChoThan, {}, {}, false},
        {"POST /lenh\r\nContent-Length: 4\r\n\r\n{", true, Tach::Du, "POST /lenh", "{", false},
        // Without a length the body is what came along, later blank lines included.
        {"POST /lenh\r\n\r\nab\r\n\r\ncd", false, Tach::Du, "POST /lenh", "ab\r\n\r\ncd", false},
        {"POST /lenh\r\nContent-Length: 0\r\nContent-Length: 0\r\n\r\n", false, Tach::Du, "POST /lenh", "", false},
        {"POST /lenh\r\nOrigin: null\r\n\r\n", false, Tach::Du, "POST /lenh", "", true},
        {"POST /lenh\r\n ORIGIN : x\r\n\r\n", false, Tach::Du, "POST /lenh", "", true},
        {"GET /do\r\nX-Origin: x\r\nno colon here\r\n\r\n", false, Tach::Du, "GET /do", "", false},
        // No way to tell where the request ends, too large, or not UTF-8.
        {"POST /lenh\r\nContent-Length: 5x\r\n\r\n", false, Tach::TuChoi, {}, {}, false},
        {"POST /lenh\r\nContent-Length: -1\r\n\r\n", false, Tach::TuChoi, {}, {}, false},
        {"POST /lenh\r\nContent-Length: 1234567890\r\n\r\n", false, Tach::TuChoi, {}, {}, false},
        {"POST /lenh\r\nContent-Length: \r\n\r\n", false, Tach::TuChoi, {}, {}, false},
        {"POST /lenh\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}", false, Tach::TuChoi, {}, {}, false},
        {"POST /lenh\r\nContent-Length: 70000\r\n\r\n{", false, Tach::TuChoi, {}, {}, false},
        {"GET /do\r\nX: " + to, false, Tach::TuChoi, {}, {}, false},
        {"GET /do\r\nX: \xff\r\n\r\n", false, Tach::TuChoi, {}, {}, false},
        {"GET /đo\r\n\r\n", false, Tach::Du, "GET /đo", "", false},
    };
    for (const auto& c : cacCa) {
        YeuCau yc;
        const Tach t = tachYeuCau(c.du, yc, c.daHet);
        // One side is a std::string so that the text is compared, not two pointers. left(80) keeps
        // the oversized row from filling the output.
        ASSERT_EQ(ten(t), std::string(ten(c.ketQua))) << c.du.left(80).toStdString();
        if (t != Tach::Du) continue;
        EXPECT_EQ(yc.dong, c.dong) << c.du.toStdString();
        EXPECT_EQ(yc.than, c.than) << c.du.toStdString();
        EXPECT_EQ(yc.coOrigin, c.coOrigin) << c.du.toStdString();
    }
}

// A request that comes a byte at a time, its headers searched only from where the last search
// ended, is read exactly as the whole of it at once.
TEST(YeuCau, ByteByByteMatchesWhole) {
    const QByteArray cacCa[] = {
        "GET /do HTTP/1.1\r\nHost: mac\r\n\r\n",
        "\r\n\r\nGET / HTTP/1.1\r\n\r\n",
        "POST /lenh HTTP/1.1\r\nContent-Length: 15\r\n\r\n{\"nhac\":\"next\"}",
        "\r\n\r",
    };
    for (const QByteArray& day : cacCa) {
        YeuCau ca;
        const Tach tCa = tachYeuCau(day, ca);
        QByteArray du;
        Tach t = Tach::ChoDau;
        YeuCau yc;
        for (const char c : day) {
            // The blank line that ends the headers takes four bytes, and up to three may already
            // be in the buffer, so the search backs up by three. In the second sample, 21 bytes
            // held give 18, exactly where the closing blank line begins. Once only the body is
            // awaited, the search starts from 0 again.
            const qsizetype timTu = t == Tach::ChoDau ? std::max<qsizetype>(0, du.size() - 3) : 0;
            du.append(c);
            t = tachYeuCau(du, yc, false, timTu);
            if (t != Tach::ChoDau && t != Tach::ChoThan) break;
        }
        EXPECT_EQ(ten(t), std::string(ten(tCa))) << day.toStdString();
        EXPECT_EQ(yc.dong, ca.dong) << day.toStdString();
        EXPECT_EQ(yc.than, ca.than) << day.toStdString();
    }
}

TEST(TraLoi, WireBytes) {
    EXPECT_EQ(traLoi(200, "{}"),
              "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 2\r\n"
              "Cache-Control: no-store\r\nConnection: close\r\n\r\n{}");
    // The length counts body bytes, 21 here. Only 200 is followed by OK in these replies; the
    // other codes say ERR.
    EXPECT_EQ(traLoiKhongCo(),
              "HTTP/1.1 404 ERR\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 21\r\n"
              "Cache-Control: no-store\r\nConnection: close\r\n\r\n{\"error\":\"not found\"}");
    EXPECT_TRUE(traLoiChuaDoc().startsWith("HTTP/1.1 503 ERR\r\n"));
    EXPECT_TRUE(traLoiChuaDoc().contains("\r\nContent-Length: 46\r\n"));
    EXPECT_TRUE(traLoiLenh(true).endsWith(
        "Content-Length: 11\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n{\"ok\":true}"));
    EXPECT_TRUE(traLoiLenh(false).startsWith("HTTP/1.1 400 ERR\r\n"));
    EXPECT_TRUE(traLoiLenh(false).endsWith("\r\n\r\n{\"ok\":false}"));
}

}  // namespace
