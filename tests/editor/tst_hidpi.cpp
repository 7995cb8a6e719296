#include "editorharness.h"

#include <bakedpictures/bakedpictures.h>
#include <dialogs/exitquestion.h>
#include <dialogs/failurereport.h>
#include <dialogs/picturewindow.h>
#include <dialogs/savereport.h>
#include <desktop/look.h>

#include <cmath>

// The window on a screen of device pixel ratio 2, or of the ratio in
// VALLORN_TEST_SCALE (set before the application starts, as a user's
// QT_SCALE_FACTOR would be).
class tst_HiDpi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pictures_data();
    void pictures();
    void windowIcon_holdsTheSharpImages();
};

namespace {

// Every 2x2 block averaged: what a 2x picture looks like shrunk to 1x.
QImage halved(const QImage &twice)
{
    const QImage src = twice.convertToFormat(QImage::Format_RGB32);
    QImage out(src.width() / 2, src.height() / 2, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const QRgb c = src.pixel(2 * x + dx, 2 * y + dy);
                    sum[0] += qRed(c);
                    sum[1] += qGreen(c);
                    sum[2] += qBlue(c);
                }
            }
            out.setPixel(x, y, qRgb((sum[0] + 2) / 4, (sum[1] + 2) / 4, (sum[2] + 2) / 4));
        }
    }
    return out;
}

// Root mean square difference of two pictures of one size, in colour levels.
double rmse(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                sum += double(d) * d;
        }
    }
    return std::sqrt(sum / (3.0 * x.width() * x.height()));
}

} // namespace

qreal testScale()
{
    const QByteArray scale = qgetenv("VALLORN_TEST_SCALE");
    return scale.isEmpty() ? 2.0 : scale.toDouble();
}

void tst_HiDpi::initTestCase()
{
    look::installFontSubstitutions();
    QCOMPARE(qApp->devicePixelRatio(), testScale());
}

void tst_HiDpi::pictures_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("box");
    QTest::newRow("main window background") << "frmMain" << look::size(windowfacts::kBackgroundSize);
    QTest::newRow("exit question picture") << "ExitQuestion" << QSize(68, 68);
    QTest::newRow("save report picture") << "SaveReport" << QSize(34, 49);
    QTest::newRow("failure report picture") << "FailureReport" << QSize(34, 49);
    QTest::newRow("secret area picture") << "SecretArea" << QSize(389, 481);
}

void tst_HiDpi::pictures()
{
    QFETCH(QString, window);
    QFETCH(QSize, box);

    // Each window with the picture it shows at 1x, as its own test checks it.
    std::unique_ptr<Harness> harness;
    std::unique_ptr<QWidget> side;
    QImage oneX;
    if (window == QLatin1String("frmMain")) {
        harness = std::make_unique<Harness>();
        oneX = bakedpictures::background.image();
    } else if (window == QLatin1String("ExitQuestion")) {
        side = std::make_unique<ExitQuestion>([] {});
        oneX = QImage(QStringLiteral(":/pictures/form1_figure.jpg"));
    } else if (window == QLatin1String("SaveReport")) {
        side = std::make_unique<SaveReport>();
        oneX = QImage(QStringLiteral(":/pictures/form5_bulb.jpg"));
    } else if (window == QLatin1String("FailureReport")) {
        side = std::make_unique<FailureReport>(QString::fromLatin1(windowfacts::kLoadFailedCaption),
                                               QStringLiteral("The file does not exist."));
        oneX = QImage(QStringLiteral(":/pictures/failure_warning.jpg"));
    } else {
        side.reset(PictureWindow::secretArea());
        oneX = QImage(QStringLiteral(":/pictures/form6_photo.jpg"))
                   .scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QWidget *top = harness ? static_cast<QWidget *>(harness->window.get()) : side.get();
    QWidget *image1 = top->findChild<QWidget *>(QStringLiteral("Image1"));
    QVERIFY(image1);
    top->show();
    QVERIFY(QTest::qWaitForWindowExposed(top));

    const qreal ratio = testScale();
    const QPixmap shot = image1->grab();
    QCOMPARE(shot.devicePixelRatio(), ratio);
    QCOMPARE(shot.size(), box * ratio);
    QCOMPARE(oneX.size(), box);

    // Detail that no enlargement of the 1x picture has, pixel-doubled or smooth.
    const QImage shown = shot.toImage();
    for (Qt::TransformationMode mode : {Qt::FastTransformation, Qt::SmoothTransformation}) {
        const double fromEnlarged = rmse(shown, oneX.scaled(shown.size(), Qt::IgnoreAspectRatio, mode));
        QVERIFY2(fromEnlarged > 3.5,
                 qPrintable(QStringLiteral("only %1 levels off the 1x picture enlarged").arg(fromEnlarged)));
    }
    // Shrunk back, it is the 1x picture but for the smoothing of drawing it
    // twice; a fractional ratio smooths both ways (seen at 1.25 and 1.5: up to
    // 14.2 levels off, against 8.2 at 2).
    const QImage shrunk = ratio == 2 ? halved(shown)
                                     : shown.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double off = rmse(shrunk, oneX);
    const double allowed = ratio == 2 ? 10.0 : 16.0;
    QVERIFY2(off < allowed, qPrintable(QStringLiteral("%1 levels off the 1x picture").arg(off)));
}

// The window system is handed every image the icon holds; here that includes
// the images drawn at twice the size, not the 1x ones enlarged.
void tst_HiDpi::windowIcon_holdsTheSharpImages()
{
    Harness h;
    const QIcon icon = h.window->windowIcon();
    for (int size : {16, 32}) {
        const QImage twice(QStringLiteral(VALLORN_PICTURE_SOURCES "/icons/window%1@2x.png").arg(size));
        QCOMPARE(twice.size(), QSize(size, size) * 2);
        const QPixmap shown = icon.pixmap(QSize(size, size), 2.0);
        QCOMPARE(shown.size(), QSize(size, size) * 2);
        // Compared premultiplied: transparent pixels keep no colour.
        QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 twice.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

int main(int argc, char *argv[])
{
    qputenv("QT_SCALE_FACTOR", QByteArray::number(testScale()));
    QApplication app(argc, argv);
    tst_HiDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpi.moc"
