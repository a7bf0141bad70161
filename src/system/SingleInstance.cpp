#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <QUrl>

#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace tirilo {

namespace {

// The request a later start sends, then one line per file it hands over:
// "open " and the file's URL (which escapes line breaks in a name). Any
// connection counts as a request to raise.
constexpr char RaiseRequest[] = "raise\n";
constexpr char OpenLine[] = "open ";
// A request larger than this (bytes) is cut off: nobody hands over more.
constexpr qsizetype MaxRequest = 1 << 20;
// Milliseconds a later start waits for the first to answer; a songbook busy
// with its start-up takes a while to accept.
constexpr int ConnectTimeout = 2000;
// Milliseconds a start waits for another one that is deciding at the same moment.
constexpr int LockTimeout = 5000;

bool OursAlone(const QByteArray& path)
{
    struct stat info{};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & 077) == 0;
}

} // namespace

QString SingleInstanceName(const QString& display, const QString& settingsDir)
{
    const QString dir = QDir(settingsDir).absolutePath();
    const QByteArray key = (display + QChar(0) + dir).toUtf8();
    return "tirilo-" + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
}

QString SingleInstanceFolder(const QString& runtimeDir, const QString& tempDir)
{
    if (!runtimeDir.isEmpty())
        return OursAlone(QFile::encodeName(runtimeDir)) ? runtimeDir : QString();
    const QString folder = tempDir + "/tirilo-" + QString::number(::geteuid());
    const QByteArray path = QFile::encodeName(folder);
    // mkdir fails on anything already there, a symlink planted by another
    // user included; what is there is then checked.
    ::mkdir(path.constData(), 0700);
    return OursAlone(path) ? folder : QString();
}

TSingleInstance::TSingleInstance(QString folder, QString name) : folder_(std::move(folder)), name_(std::move(name)) {}

TSingleInstance::~TSingleInstance()
{
    if (server_)
        server_->close(); // removes the socket
}

QString TSingleInstance::Path() const
{
    return folder_.isEmpty() ? QString() : folder_ + "/" + name_;
}

bool TSingleInstance::AnotherRuns(std::function<void()> raise, const QStringList& files)
{
    if (folder_.isEmpty())
        return false;
    // Two starts at the same moment decide one after the other.
    QLockFile lock(Path() + ".lock");
    lock.setStaleLockTime(LockTimeout);
    lock.tryLock(LockTimeout);

    QLocalSocket other;
    other.connectToServer(Path());
    if (other.waitForConnected(ConnectTimeout)) {
        QByteArray request = RaiseRequest;
        for (const QString& file : files)
            request += OpenLine + QUrl::fromLocalFile(file).toEncoded() + "\n";
        other.write(request);
        other.waitForBytesWritten(ConnectTimeout);
        other.disconnectFromServer();
        if (other.state() != QLocalSocket::UnconnectedState)
            other.waitForDisconnected(ConnectTimeout);
        return true;
    }
    // Nobody answers: a socket left by a songbook that ended without
    // removing it goes.
    QLocalServer::removeServer(Path());
    raise_ = std::move(raise);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { Accept(); });
    // Without the socket this songbook runs all the same, only unguarded.
    if (!server_->listen(Path()))
        server_.reset();
    return false;
}

void TSingleInstance::Accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // The request is whole when the later start has gone; one that
        // stays connected is let go after the time a start waits.
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, request] {
            *request += socket->readAll();
            if (request->size() > MaxRequest)
                socket->abort();
        });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket, request] {
            *request += socket->readAll();
            socket->deleteLater();
            Handle(request->left(MaxRequest));
        });
        QTimer::singleShot(ConnectTimeout, socket, [socket] { socket->abort(); });
        if (socket->state() != QLocalSocket::ConnectedState) {
            // Gone before it was seen; the disconnected signal came too early.
            *request += socket->readAll();
            socket->deleteLater();
            Handle(*request);
        }
    }
}

void TSingleInstance::Handle(const QByteArray& request)
{
    if (raise_)
        raise_();
    QStringList files;
    QList<QByteArray> lines = request.split('\n');
    lines.removeLast(); // after the last line break: empty, or a line cut off
    for (const QByteArray& line : lines)
        if (line.startsWith(OpenLine)) {
            const QUrl url = QUrl::fromEncoded(line.mid(static_cast<qsizetype>(std::strlen(OpenLine))));
            if (url.isLocalFile() && !url.toLocalFile().isEmpty())
                files << url.toLocalFile();
        }
    if (!files.isEmpty() && OpenFiles)
        OpenFiles(files);
}

} // namespace tirilo
