#include "ArtPictures.h"

#include "app/PageTable.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

namespace tirilo {

namespace {

QString SourcePath(const std::string& name)
{
    // Qt resource paths are case-sensitive, so upper-casing lets callers write the name in any
    // case: "3Bild" becomes ":/svg/3BILD.svg".
    return QStringLiteral(":/svg/") + QString::fromStdString(name).toUpper() + QStringLiteral(".svg");
}

} // namespace

QSize ArtSize(const std::string& name)
{
    if (name.empty() || !QFile::exists(SourcePath(name)))
        return {};
    QSvgRenderer renderer(SourcePath(name));
    return renderer.isValid() ? renderer.defaultSize() : QSize();
}

QImage ArtPicture(const std::string& name, QSize pixels)
{
    if (pixels.isEmpty())
        return {};
    if (!name.empty() && QFile::exists(SourcePath(name))) {
        QSvgRenderer renderer(SourcePath(name));
        if (renderer.isValid()) {
            // Opaque, as the JPEGs are: the page colour where a source leaves a gap.
            QImage image(pixels, QImage::Format_RGB32);
            image.fill(ToQColor(clPage));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
            return image;
        }
    }
    // An own song's picture is a file of the library, kept larger than the
    // page shows it: read at the size it is shown.
    if (QFileInfo(QString::fromStdString(name)).isAbsolute()) {
        QImageReader reader(QString::fromStdString(name));
        reader.setScaledSize(pixels);
        return reader.read().convertToFormat(QImage::Format_RGB32);
    }
    const QImage compiled = PagePicture(name);
    if (compiled.isNull() || compiled.size() == pixels)
        return compiled;
    return compiled.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace tirilo
