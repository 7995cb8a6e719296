#include <widgets/picturebox.h>
#include <widgets/valuelist.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>

class TstWidgets : public QObject {
    Q_OBJECT

private slots:
    void pictureBox_drawsItsPictureInItsBox();
    void valueList_fillsSelectsAndRefills();
};

// At its own size the picture is copied pixel for pixel; in a larger box it is
// stretched to the whole box, edges included.
void TstWidgets::pictureBox_drawsItsPictureInItsBox()
{
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 0, 255));
    PictureBox box;
    box.setPicture(picture);
    QVERIFY(box.testAttribute(Qt::WA_OpaquePaintEvent));

    box.resize(2, 1);
    QImage shown = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, picture);

    box.resize(40, 20);
    shown = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(40, 20));
    QCOMPARE(shown.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(shown.pixel(39, 19), qRgb(0, 0, 255));
    QVERIFY(qRed(shown.pixel(5, 10)) > qBlue(shown.pixel(5, 10)));
    QVERIFY(qBlue(shown.pixel(34, 10)) > qRed(shown.pixel(34, 10)));
}

// A list filled while empty selects its first item, as adding items does;
// filled again, it holds only the new items and no display-only one.
void TstWidgets::valueList_fillsSelectsAndRefills()
{
    ValueList list;
    QSignalSpy changes(&list, &QComboBox::currentIndexChanged);
    list.setItems({"1", "2", "3"});
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.currentText(), QStringLiteral("1"));
    QCOMPARE(changes.size(), 1);

    list.showDisplayOnly("200");
    QCOMPARE(list.count(), 4);
    QCOMPARE(list.currentText(), QStringLiteral("200"));
    list.setItems({"7", "8"});
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.displayOnlyIndex(), -1);
    QCOMPARE(list.currentText(), QStringLiteral("7"));
}

QTEST_MAIN(TstWidgets)

#include "tst_widgets.moc"
