// Which mode the first argument selects.
#include "main/App.h"

#include <gtest/gtest.h>

TEST(App, FirstArgumentSelectsTheCaptureModes) {
    struct Truong {
        QStringList thamSo;
        bool chup;
    };
    // Only the argument right after the program name is looked at, and it must match in full:
    // `--dichx` and a `--chup` in second place are both a normal launch. A list without even the
    // program name must be accepted too.
    const QList<Truong> cacCa{
        {{"quorvel"}, false},
        {{"quorvel", "--chup"}, true},
        {{"quorvel", "--chup-bang", "/tmp/a.png"}, true},
        {{"quorvel", "--dich"}, true},
        {{"quorvel", "--xin-ma-thu"}, true},
        {{"quorvel", "--dichx"}, false},
        {{"quorvel", "--xin-ma-thu2"}, false},
        {{"quorvel", "-chup"}, false},
        {{"quorvel", "x", "--chup"}, false},
        {{}, false},
    };
    for (const Truong& t : cacCa) EXPECT_EQ(App::laCheDoChup(t.thamSo), t.chup) << t.thamSo.join(' ').toStdString();
}
