#include "LilyPond.h"

#include "Engraving.h"

#include "base/Errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tirilo {

namespace {

// Larger engravings are not a song's first verse.
constexpr qint64 MaxSvgBytes = 16 << 20;
constexpr const char* DigestLead = "<!-- eingabe ";

QByteArray Digest(const std::string& input)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(input), QCryptographicHash::Sha256).toHex();
}

QByteArray DigestLine(const std::string& input)
{
    return QByteArray(DigestLead) + Digest(input) + " -->\n";
}

bool Drawable(const QByteArray& svg)
{
    try {
        TEngraving engraving(svg);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

} // namespace

QString LilyPondProgram()
{
    const QByteArray chosen = qgetenv("TIRILO_LILYPOND");
    if (qEnvironmentVariableIsSet("TIRILO_LILYPOND")) {
        if (chosen.isEmpty() || chosen == "none")
            return {};
        return QFile::exists(QString::fromLocal8Bit(chosen)) ? QString::fromLocal8Bit(chosen) : QString();
    }
    return QStandardPaths::findExecutable(QStringLiteral("lilypond"));
}

QByteArray EngraveSvg(const QString& program, const std::string& input, int timeLimitMs)
{
    if (program.isEmpty())
        throw Exception(NoLilyPondLine);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tirilo-notensatz-XXXXXX"));
    if (!dir.isValid())
        throw EInOutError("Für den Notensatz ist kein Platz im Ordner für Zwischendateien");
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        QFile file(dir.filePath(QStringLiteral("lied.ly")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
            || file.write(input.data(), static_cast<qint64>(input.size())) != static_cast<qint64>(input.size()))
            throw EInOutError("Die Eingabe für den Notensatz kann nicht geschrieben werden");
    }
    QProcess process;
    process.setWorkingDirectory(dir.path());
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("HOME"), dir.path());
    environment.insert(QStringLiteral("TMPDIR"), dir.path());
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // the fonts' cache the system keeps, not one of the user's
    if (const QByteArray cache = qgetenv("XDG_CACHE_HOME"); !cache.isEmpty())
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), QString::fromLocal8Bit(cache));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {QStringLiteral("--loglevel=ERROR"), QStringLiteral("-dbackend=svg"),
                            QStringLiteral("-dno-point-and-click"), QStringLiteral("-o"), QStringLiteral("lied"),
                            QStringLiteral("lied.ly")});
    if (!process.waitForStarted(10000))
        throw Exception("Das Notensatzprogramm LilyPond lässt sich nicht starten");
    if (!process.waitForFinished(timeLimitMs)) {
        process.kill();
        process.waitForFinished(5000);
        throw Exception("Der Notensatz dauert zu lange und wurde abgebrochen");
    }
    QFile svg(dir.filePath(QStringLiteral("lied.svg")));
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !svg.open(QIODevice::ReadOnly)
        || svg.size() > MaxSvgBytes)
        throw Exception("Das Notensatzprogramm LilyPond konnte die Noten nicht setzen");
    const QByteArray bytes = svg.readAll();
    if (!Drawable(bytes))
        throw Exception("Das Notensatzprogramm LilyPond hat einen unlesbaren Notensatz geschrieben");
    return bytes;
}

QString KeptEngravingName(int shift)
{
    return QStringLiteral("liedblatt-K%1.svg").arg(shift > 0 ? QStringLiteral("+%1").arg(shift) : QString::number(shift));
}

QByteArray KeptEngraving(const QString& folder, int shift, const std::string& input, const QString& program,
                         bool* made, int timeLimitMs)
{
    if (made)
        *made = false;
    const QString path = folder + "/" + KeptEngravingName(shift);
    const QByteArray lead = DigestLine(input);
    {
        QFile kept(path);
        if (kept.open(QIODevice::ReadOnly) && kept.size() <= MaxSvgBytes + lead.size()) {
            const QByteArray bytes = kept.readAll();
            if (bytes.startsWith(lead) && Drawable(bytes.mid(lead.size())))
                return bytes.mid(lead.size());
        }
    }
    const QByteArray svg = EngraveSvg(program, input, timeLimitMs);
    if (made)
        *made = true;
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(lead);
        file.write(svg);
        file.commit(); // where the folder cannot be written to, the sheet is engraved again next time
    }
    return svg;
}

} // namespace tirilo
