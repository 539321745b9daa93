#pragma once
// Programs started to outlive this one: a browser, a settings panel, the update's swap script.
// Each runs in a session of its own, with this process's environment and standard channels, and
// with the limits this process was started with rather than the ones it raised for itself.
#include <QString>
#include <QStringList>

namespace DetachedProcess {

// Starts `program` (looked up in PATH when it has no slash) with `arguments`, in
// `workingDirectory` (empty: this process's). Empty when it runs, else what failed.
QString start(const QString& program, const QStringList& arguments, const QString& workingDirectory = {});

}  // namespace DetachedProcess
