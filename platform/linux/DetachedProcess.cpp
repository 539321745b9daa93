#include "platform/DetachedProcess.h"

#include "platform/linux/OpenFileLimit.h"

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

// What the child reports when it cannot go on; nothing comes once the program runs, since the
// pipe closes on exec.
enum class Step { fork, workingDirectory, exec };
struct Failure {
    Step step;
    int error;
};

[[noreturn]] void fail(int report, Step step) {
    const Failure f{step, errno};
    (void)!::write(report, &f, sizeof f);
    ::_exit(127);
}

// Between fork and exec, in a child of a process with threads: system calls only.
[[noreturn]] void runChild(int report, const char* path, char* const* argv, const char* dir) {
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild < 0) fail(report, Step::fork);
    // The middle child ends at once, so the program is nobody's child here and is reaped by init.
    if (grandchild > 0) ::_exit(0);
    // Qt ignores SIGPIPE in this process; the program gets the default back.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &standard, nullptr);
    OpenFileLimit::restoreForChild();
    if (dir && ::chdir(dir) != 0) fail(report, Step::workingDirectory);
    ::execve(path, argv, environ);
    fail(report, Step::exec);
}

QString describe(const Failure& f, const QString& program, const QString& dir) {
    const QString why = QString::fromLocal8Bit(std::strerror(f.error));
    switch (f.step) {
    case Step::fork: return QStringLiteral("cannot start a process: ") + why;
    case Step::workingDirectory: return QStringLiteral("cannot enter ") + dir + QStringLiteral(": ") + why;
    case Step::exec: break;
    }
    return QStringLiteral("cannot run ") + program + QStringLiteral(": ") + why;
}

}  // namespace

QString DetachedProcess::start(const QString& program, const QStringList& arguments, const QString& workingDirectory) {
    const QString path = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty()) return QStringLiteral("cannot find ") + program;
    // Everything the child needs is made here: after fork it may not allocate.
    const QByteArray file = QFile::encodeName(path);
    const QByteArray dir = QFile::encodeName(workingDirectory);
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& a : arguments) words.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return describe({Step::fork, errno}, program, workingDirectory);
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::close(report[0]);
        runChild(report[1], file.constData(), argv.data(), dir.isEmpty() ? nullptr : dir.constData());
    }
    const int forkError = errno;
    ::close(report[1]);
    if (middle < 0) {
        ::close(report[0]);
        return describe({Step::fork, forkError}, program, workingDirectory);
    }
    while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    Failure f{};
    ssize_t n = 0;
    do n = ::read(report[0], &f, sizeof f);
    while (n < 0 && errno == EINTR);
    ::close(report[0]);
    return n == ssize_t(sizeof f) ? describe(f, program, workingDirectory) : QString();
}
