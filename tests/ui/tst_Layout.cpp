#include "WindowFixture.h"

#include <QAbstractButton>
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
};

QTEST_MAIN(TestLayout)
#include "tst_Layout.moc"
