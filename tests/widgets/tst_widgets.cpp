#include <widgets/clicklabel.h>
#include <widgets/picturebox.h>
#include <widgets/valuelist.h>

#include <activewindow.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QImage>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

class TstWidgets : public QObject {
    Q_OBJECT

private slots:
    void pictureBox_drawsItsPictureInItsBox();
    void valueList_fillsSelectsAndRefills();
    void clickLabel_marksItsFocus_data();
    void clickLabel_marksItsFocus();
    void clickLabel_isPressableByAssistiveTechnology_data();
    void clickLabel_isPressableByAssistiveTechnology();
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
// A display-only item alone has a tooltip.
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
    // Only the display-only item says where its value came from.
    QCOMPARE(list.itemData(list.displayOnlyIndex(), Qt::ToolTipRole).toString(),
             QStringLiteral("Value from the loaded file; the list has no such item"));
    QVERIFY(list.itemData(0, Qt::ToolTipRole).isNull());
    list.setItems({"7", "8"});
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.displayOnlyIndex(), -1);
    QCOMPARE(list.currentText(), QStringLiteral("7"));
}

void TstWidgets::clickLabel_marksItsFocus_data()
{
    QTest::addColumn<bool>("link");
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("marked");
    for (const bool link : {false, true}) {
        const char *kind = link ? "link area" : "command";
        QTest::addRow("%s, Tab", kind) << link << "Tab" << true;
        QTest::addRow("%s, mouse", kind) << link << "mouse" << false;
        // Once the keyboard has moved the focus, the window keeps showing it.
        QTest::addRow("%s, Tab then mouse", kind) << link << "Tab, mouse" << true;
    }
}

// Focused by the keyboard, a command's black frame takes its white text
// colour and an invisible link area gets a dotted black and white outline;
// nothing else changes. Focused by a mouse click alone, it looks as before.
void TstWidgets::clickLabel_marksItsFocus()
{
    QFETCH(bool, link);
    QFETCH(QString, way);
    QFETCH(bool, marked);
    const QColor background(128, 64, 64), black(0, 0, 0), white(255, 255, 255);

    QWidget window;
    QPalette windowPalette = window.palette();
    windowPalette.setColor(QPalette::Window, background);
    window.setPalette(windowPalette);
    window.setAutoFillBackground(true);
    window.resize(160, 80);
    auto *label = new ClickLabel(link ? QString() : QStringLiteral("OK"), &window);
    label->setGeometry(20, 10, 105, 17);
    if (link) {
        label->setKind(ClickLabel::Kind::Link);
    } else {
        // The editor's command look: white text in a one-pixel black frame.
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, white);
        p.setColor(QPalette::Light, black);
        p.setColor(QPalette::Dark, black);
        label->setPalette(p);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setLineWidth(1);
        label->setAlignment(Qt::AlignCenter);
    }
    auto *other = new ClickLabel(QStringLiteral("Other"), &window);
    other->setGeometry(20, 50, 105, 17);
    QWidget::setTabOrder(other, label);
    window.show();
    QVERIFY(testplatform::activate(&window));
    QVERIFY(QTest::qWaitForWindowActive(&window));

    other->setFocus(Qt::OtherFocusReason);
    const QImage unfocused = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const QString &step : way.split(QStringLiteral(", "))) {
        if (step == QLatin1String("Tab")) {
            QTest::keyClick(other, Qt::Key_Tab);
        } else {
            QTest::mouseClick(other, Qt::LeftButton);
            QVERIFY(other->hasFocus());
            QTest::mouseClick(label, Qt::LeftButton);
        }
        QVERIFY(label->hasFocus());
    }
    const QImage focused = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (!marked) {
        QCOMPARE(focused, unfocused);
        return;
    }

    const QRect r = label->rect();
    QSet<QRgb> before, after;
    auto take = [&](int x, int y) {
        before << unfocused.pixel(x, y);
        after << focused.pixel(x, y);
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        take(x, r.top());
        take(x, r.bottom());
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        take(r.left(), y);
        take(r.right(), y);
    }
    if (link) {
        QCOMPARE(before, QSet<QRgb>{background.rgb()});
        QCOMPARE(after, (QSet<QRgb>{black.rgb(), white.rgb()}));
    } else {
        QCOMPARE(before, QSet<QRgb>{black.rgb()});
        QCOMPARE(after, QSet<QRgb>{white.rgb()});
    }
    // Inside the frame, the label looks as it did.
    const QRect inside = r.adjusted(1, 1, -1, -1);
    QCOMPARE(focused.copy(inside), unfocused.copy(inside));
}

void TstWidgets::clickLabel_isPressableByAssistiveTechnology_data()
{
    QTest::addColumn<bool>("link");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::newRow("command") << false << int(QAccessible::Button) << "Yes";
    QTest::newRow("link area") << true << int(QAccessible::Link) << "mailto:someone@example.org";
}

void TstWidgets::clickLabel_isPressableByAssistiveTechnology()
{
    QFETCH(bool, link);
    QFETCH(int, role);
    QFETCH(QString, name);

    QWidget window;
    auto *label = new ClickLabel(link ? QString() : name, &window);
    if (link) {
        label->setKind(ClickLabel::Kind::Link);
        label->setAccessibleName(name);
    }
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(label);
    QVERIFY(accessible);
    QCOMPARE(int(accessible->role()), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QVERIFY(accessible->state().focusable);
    QAccessibleActionInterface *actions = accessible->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));

    QSignalSpy clicks(label, &ClickLabel::clicked);
    actions->doAction(QAccessibleActionInterface::pressAction());
    // The caller on the accessibility bus gets its answer before the command runs.
    QCOMPARE(clicks.size(), 0);
    QTRY_COMPARE(clicks.size(), 1);
}

QTEST_MAIN(TstWidgets)

#include "tst_widgets.moc"
