#include "ContentScrollArea.h"
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using tarvex::test::WindowFixture;

// Every page at the window's default size on a 1366 x 768 screen: each
// visible control gets at least the size it needs to show its text and lies
// inside its parent. TARVEX_SCREENSHOTS=dir also saves a picture of each page.
class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void everyPage_fitsTheDefaultSizeUnclipped_data() {
        QTest::addColumn<int>("tab");
        QTest::newRow("General") << 0;
        QTest::newRow("Tarvex Event Control") << 1;
        QTest::newRow("Tarvex Device Configuration") << 2;
        QTest::newRow("Test") << 3;
    }
    void everyPage_fitsTheDefaultSizeUnclipped() {
        QFETCH(int, tab);
        WindowFixture f("");
        f.w().setExpertMode(true);
        f.get<QTabWidget>("SSTab_Main")->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        if (const QByteArray dir = qgetenv("TARVEX_SCREENSHOTS"); !dir.isEmpty())
            f.w().grab().save(QStringLiteral("%1/page%2.png").arg(QString::fromLocal8Bit(dir)).arg(tab));
        QVERIFY2(f.w().width() <= 1366 && f.w().frameGeometry().height() <= 768,
                 qPrintable(QStringLiteral("%1 x %2").arg(f.w().width()).arg(f.w().height())));
        QStringList clipped;
        for (QWidget* w : f.w().findChildren<QWidget*>()) {
            if (!w->isVisible() || w->isWindow() || w->window() != &f.w()) continue;
            const bool showsText = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) ||
                                   qobject_cast<QLineEdit*>(w);
            // Spinner arrows draw a scaled arrow, no text.
            if (auto* tb = qobject_cast<QToolButton*>(w); tb && tb->arrowType() != Qt::NoArrow) continue;
            if (!showsText) continue;
            const QSize need = w->minimumSizeHint().isValid() ? w->minimumSizeHint() : w->sizeHint();
            const QRect inParent = w->geometry();
            const QWidget* p = w->parentWidget();
            if (w->width() < need.width() || w->height() < need.height() ||
                (p && !p->rect().contains(inParent)))
                clipped << QStringLiteral("%1 %2x%3 needs %4x%5")
                               .arg(w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName())
                               .arg(w->width()).arg(w->height()).arg(need.width()).arg(need.height());
        }
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("; ")));
        QVERIFY2(f.prompts.entries.empty(), f.prompts.joined().c_str());  // showing a page says nothing
    }

    // Every state that shows more: the bit rates and the eXtended address in
    // the strip, expert mode, each page, and on the device page the details
    // with each pin configuration page. At 1366 x 698 (a 1366 x 768 screen
    // less a 40-pixel panel and a title bar) every visible named control is
    // on screen without scrolling; at 1024 x 698 it lies inside the
    // scrollable content, uncut by any parent, so scrolling reaches it.
    void everyControl_reachableInEveryState_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("allInView");
        QTest::newRow("default size") << QSize() << true;  // on this 1366 x 768 screen
        QTest::newRow("1366 x 698") << QSize(1366, 698) << true;
        QTest::newRow("1024 x 698") << QSize(1024, 698) << false;
    }
    void everyControl_reachableInEveryState() {
        QFETCH(QSize, size);
        QFETCH(bool, allInView);
        WindowFixture f("");
        f.w().setExpertMode(true);
        f.prompts.answers = {tarvex::PromptAnswer::Ok};  // "eXtended Addressing is intended for ..."
        f.click("CheckXaddress");
        QTest::mouseDClick(f.get<QWidget>("LabelPort"), Qt::LeftButton);
        QVERIFY(f.get<QWidget>("FrameBitrate")->isVisible());
        QVERIFY(f.get<QWidget>("txtXaddr")->isVisible());
        f.click("ChkGenHWCSource(0)");  // pin 1's group: the servo and input pages show their warning
        if (size.isValid())
            f.w().resize(size);
        else
            size = f.w().size();
        QVERIFY(size.width() <= 1366 && size.height() <= 768 - tarvex::ui::ContentScrollArea::kTitleBarAllowance);
        auto* scroll = f.get<QScrollArea>("contentScroll");
        QVERIFY(scroll);
        QWidget* content = scroll->widget();
        struct State {
            int tab;
            int pinType;  // device page: the pin configuration page shown, with details
        };
        const State states[] = {{0, -1}, {1, -1}, {2, -1}, {2, 0}, {2, 1}, {2, 2}, {2, 4}, {3, -1}};
        QStringList lost;
        for (const State& st : states) {
            f.get<QTabWidget>("SSTab_Main")->setCurrentIndex(st.tab);
            if (st.tab == 2) {
                tarvex::ConfigurationStore& s = f.board().store;
                s.pins[0].aspectConfig = 3;  // option "4": all nine step rows
                s.pins[0].pinConfig[0] = uint8_t(std::max(0, st.pinType));
                f.w().applyRefreshes({tarvex::Refresh::AspectGrid, tarvex::Refresh::PinConfigPage});
                if (f.get<QCheckBox>("CheckPAspShowDetails")->isChecked() != (st.pinType >= 0))
                    f.click("CheckPAspShowDetails");
            }
            QCoreApplication::processEvents();
            QVERIFY(f.w().size() == size);
            const QRect view(scroll->viewport()->mapTo(&f.w(), QPoint(0, 0)), scroll->viewport()->size());
            for (QWidget* w : content->findChildren<QWidget*>()) {
                if (w->objectName().isEmpty() || w->objectName().startsWith("qt_") || !w->isVisible()) continue;
                if (w->window() != &f.w()) continue;
                // Inside every parent up to the content, and inside the content.
                QRect r = w->rect();
                bool cut = false;
                for (QWidget* at = w; at != content; at = at->parentWidget()) {
                    r.translate(at->pos());
                    if (!at->parentWidget()->rect().contains(r)) cut = true;
                }
                const QRect onWindow(content->mapTo(&f.w(), r.topLeft()), r.size());
                if (cut || (allInView && !view.contains(onWindow)))
                    lost << QStringLiteral("tab %1, pin type %2: %3 at %4,%5 %6x%7")
                                .arg(st.tab).arg(st.pinType).arg(w->objectName())
                                .arg(onWindow.x()).arg(onWindow.y()).arg(onWindow.width()).arg(onWindow.height());
            }
        }
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join("; ")));
        // Scrolling covers the whole content.
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), std::max(0, content->width() - scroll->viewport()->width()));
        QCOMPARE(scroll->verticalScrollBar()->maximum(), std::max(0, content->height() - scroll->viewport()->height()));
        if (allInView)
            QCOMPARE(scroll->verticalScrollBar()->maximum() + scroll->horizontalScrollBar()->maximum(), 0);
        else
            QVERIFY(scroll->horizontalScrollBar()->maximum() > 0);  // the narrow screen does scroll
    }

    // What the strip shows on request has its room from the start: the
    // window does not grow for it and keeps its size when it hides again.
    void showingAndHidingStripFrames_keepsTheWindowSize() {
        WindowFixture f("");
        const QSize start = f.w().size();
        f.prompts.answers = {tarvex::PromptAnswer::Ok};
        f.click("CheckXaddress");
        QTest::mouseDClick(f.get<QWidget>("LabelPort"), Qt::LeftButton);
        QVERIFY(f.get<QWidget>("FrameBitrate")->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(f.w().size(), start);
        QCOMPARE(f.get<QScrollArea>("contentScroll")->horizontalScrollBar()->maximum(), 0);
        f.click("CheckXaddress");
        QTest::mouseDClick(f.get<QWidget>("LabelPort"), Qt::LeftButton);
        QVERIFY(!f.get<QWidget>("FrameBitrate")->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(f.w().size(), start);
    }
};

// The offscreen platform's screen is 1366 x 768 here, the README's laptop
// screen, so that the window's default size is the one such a screen gets.
int main(int argc, char** argv) {
    QTemporaryDir dir;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && dir.isValid()) {
        QFile config(dir.filePath("screen.json"));
        if (config.open(QIODevice::WriteOnly))
            config.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                              "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        config.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    }
    QApplication app(argc, argv);
    TestLayout test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Layout.moc"
