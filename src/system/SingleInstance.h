#pragma once
// One songbook per user and display: the first start listens on a local
// socket, a later start finds it there, asks it to come to the front and
// ends. Two songbooks would play over each other and write the same
// recording.
//
// The socket lives in a folder of this user alone: $XDG_RUNTIME_DIR, or else
// "tirilo-<uid>" in the system's temporary folder, made with mode 0700 and
// used only when it is a real folder owned by us with no access for others.
// Its name is derived from the display and the settings folder, so another
// display or another settings folder (tests) is another songbook. A socket
// left by a songbook that was killed answers nobody and is replaced. A
// later start may hand files over (a song opened from the file manager);
// the running songbook opens them.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalServer;

namespace tirilo {

// The socket's file name for a display (":0", "wayland-0") and a settings
// folder: "tirilo-" and a hash of both.
QString SingleInstanceName(const QString& display, const QString& settingsDir);

// The folder for the socket: `runtimeDir` when given (must exist), else
// "tirilo-<uid>" below `tempDir`, made if missing. Empty when the folder is
// not ours alone (another owner, a symlink, access for others).
QString SingleInstanceFolder(const QString& runtimeDir, const QString& tempDir);

class TSingleInstance {
public:
    // `folder` empty: no single-instance check (every start is the first).
    TSingleInstance(QString folder, QString name);
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // True when a songbook already runs here; it has been asked to come to
    // the front and handed `files` (absolute paths). Otherwise this one
    // listens from now on and calls `raise` and then OpenFiles (on the event
    // loop's thread) whenever a later start asks.
    bool AnotherRuns(std::function<void()> raise, const QStringList& files = {});
    // The files a later start handed over, after `raise`; may be empty.
    std::function<void(const QStringList& files)> OpenFiles;
    // The socket's path; empty without a folder.
    QString Path() const;

private:
    void Accept();
    void Handle(const QByteArray& request);

    QString folder_;
    QString name_;
    std::function<void()> raise_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace tirilo
