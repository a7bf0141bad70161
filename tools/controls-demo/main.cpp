// A row of morph buttons and hover labels, to try them by hand:
//   build/tools/controls-demo/controls-demo
// With --shot FILE it points at the first button itself, saves the screen
// in the middle of the morph (step 125 of 251) to FILE and quits:
//   xvfb-run -a build/tools/controls-demo/controls-demo --shot /tmp/morph.png
#include "controls/HoverTracker.h"
#include "controls/LumoMorphButton.h"
#include "controls/MyLabel.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <iostream>

namespace tirilo {
namespace {

// A picture of the songbook's kind, made here and passed through JPEG.
QByteArray JpegPicture(int w, int h, QColor from, QColor to, const QString& text)
{
    QImage img(w, h, QImage::Format_RGB888);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(img.rect(), g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(h / 2);
    f.setBold(true);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, text);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter(&buf, "jpeg").write(img);
    return bytes;
}

QIcon StarIcon()
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 200, 0));
    p.setPen(QColor(160, 90, 0));
    const QPointF pts[] = {{12, 1}, {15, 9}, {23, 9}, {17, 14}, {19, 23}, {12, 18}, {5, 23}, {7, 14}, {1, 9}, {9, 9}};
    p.drawPolygon(pts, 10);
    return QIcon(pm);
}

} // namespace
} // namespace tirilo

int main(int argc, char** argv)
{
    using namespace tirilo;
    QApplication app(argc, argv);
    QString shotFile;
    for (int i = 1; i + 1 < argc; ++i)
        if (QString(argv[i]) == "--shot")
            shotFile = argv[i + 1];

    THoverTracker tracker(app, [](const std::exception& e) { std::cerr << e.what() << '\n'; });
    QWidget window;
    window.setWindowTitle("Tirilo controls");
    window.setStyleSheet("background: #f5f5b4;");
    window.resize(560, 140);
    // Placed by position, as on the songbook's pages: a button with its own
    // sizing does not fit a layout.

    // As on the cover page: JPEG pictures, own size, the second fitted in.
    auto* songs = new TLumoMorphButton(&tracker, &window);
    songs->SetStretchToFit(false);
    songs->MorphPic1().LoadJpeg(JpegPicture(162, 48, QColor(30, 80, 200), QColor(90, 160, 255), "Lieder"));
    songs->MorphPic2().LoadJpeg(JpegPicture(162, 49, QColor(230, 40, 40), QColor(255, 200, 0), "Lieder"));
    songs->SetHint("Zu den Liedern");
    songs->move(10, 10);

    auto* plain = new TLumoMorphButton(&tracker, &window); // the default pictures
    plain->move(190, 10);

    auto* star = new TLumoMorphButton(&tracker, &window);
    star->setGeometry(330, 10, 48, 48);
    TPicture icon;
    icon.SetIcon(StarIcon(), QSize(24, 24));
    star->SetMorphColor1(0xFFFFFF);
    star->SetMorphColor2(0x00DD00);
    star->SetMorphPic2(icon);
    star->MorphPic1().Clear();

    int x = 10;
    for (const char* title : {"Alle Vögel sind schon da", "Kuckuck, Kuckuck", "Hänschen klein"}) {
        auto* label = new TMyLabel(&tracker, &window);
        label->setText(QString::fromUtf8(title));
        label->setStyleSheet("color: #00008c; font-size: 16px;");
        label->OnMouseEnter = [](QObject* s) { static_cast<QLabel*>(s)->setStyleSheet("color: #dd0000; font-size: 16px;"); };
        label->OnMouseLeave = [](QObject* s) { static_cast<QLabel*>(s)->setStyleSheet("color: #00008c; font-size: 16px;"); };
        label->adjustSize();
        label->move(x, 90);
        x += label->width() + 30;
    }
    window.show();

    if (!shotFile.isEmpty()) {
        // Take the shot from inside the morph: the button dispatches pending
        // events after every step, so a call that queues itself runs once a step.
        auto step = std::make_shared<int>(0);
        auto sample = std::make_shared<std::function<void()>>();
        *sample = [&, step, sample] {
            if (++*step == 125) {
                window.screen()->grabWindow(0).save(shotFile);
                std::cout << "saved step 125 to " << shotFile.toStdString() << '\n';
                return;
            }
            QMetaObject::invokeMethod(&window, *sample, Qt::QueuedConnection);
        };
        QTimer::singleShot(500, &window, [&, sample] {
            QCursor::setPos(songs->mapToGlobal(QPoint(80, 24)));
            QMetaObject::invokeMethod(&window, *sample, Qt::QueuedConnection);
        });
        QTimer::singleShot(3000, &app, &QApplication::quit);
    }
    return app.exec();
}
