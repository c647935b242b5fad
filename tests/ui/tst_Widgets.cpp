#include "DialogPrompts.h"
#include "MouseDownFilter.h"
#include "NumberField.h"
#include "StoreText.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace tarvex;
using namespace tarvex::ui;

Q_DECLARE_METATYPE(tarvex::ui::MouseDown)

class TestWidgets : public QObject {
    Q_OBJECT
private slots:
    void numberField_typedValueIsLimitedAndWrittenBack_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("committed");
        QTest::newRow("inside") << "7" << 7;
        QTest::newRow("below") << "0" << 1;
        QTest::newRow("above") << "600" << 510;
        QTest::newRow("not a number") << "abc" << 1;  // counts as 0, then the bound
        QTest::newRow("leading number") << "12abc" << 12;
        QTest::newRow("fraction rounds half even") << "2.5" << 2;
    }
    void numberField_typedValueIsLimitedAndWrittenBack() {
        QFETCH(QString, typed);
        QFETCH(int, committed);
        NumberField f("TextX", "UpDownX");
        f.setTypedRange(1, 510);
        f.setSpinnerRange(1, 20);
        QSignalSpy spy(&f, &NumberField::committed);
        f.lineEdit()->setText(typed);
        QTest::keyClick(f.lineEdit(), Qt::Key_Return);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), committed);
        QCOMPARE(f.text(), QString::number(committed));
    }

    void numberField_commitsOnClickAndOnLeaving() {
        QWidget w;
        auto* f = new NumberField("TextX", "UpDownX", &w);
        auto* other = new QLineEdit(&w);
        other->move(0, 40);
        f->setRange(0, 15);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QSignalSpy spy(f, &NumberField::committed);
        f->lineEdit()->setText("99");
        QTest::mouseClick(f->lineEdit(), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(f->text(), QString("15"));
        f->lineEdit()->setText("-4");
        other->setFocus(Qt::TabFocusReason);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toInt(), 0);
    }

    void numberField_spinnerStepsWithinItsOwnRange_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("result");
        QTest::newRow("up") << "5" << 1 << 6;
        QTest::newRow("down") << "5" << -1 << 4;
        QTest::newRow("up at the spinner top") << "20" << 1 << 20;
        QTest::newRow("down at the spinner bottom") << "1" << -1 << 1;
        // The text beyond the spinner range (typed range is wider) is pulled in.
        QTest::newRow("from beyond the spinner") << "300" << 1 << 20;
    }
    void numberField_spinnerStepsWithinItsOwnRange() {
        QFETCH(QString, start);
        QFETCH(int, delta);
        QFETCH(int, result);
        NumberField f("TextX", "UpDownX");
        f.setTypedRange(1, 510);
        f.setSpinnerRange(1, 20);
        f.setText(start);
        QSignalSpy spy(&f, &NumberField::committed);
        QToolButton* arrow = delta > 0 ? f.spinner()->upButton() : f.spinner()->downButton();
        arrow->click();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), result);
        QCOMPARE(f.value(), result);
    }

    void numberField_refreshIsSilentAndDelegatedStepsOnlyReport() {
        NumberField f("TextX", "UpDownX");
        f.setRange(0, 127);
        QSignalSpy committed(&f, &NumberField::committed);
        QSignalSpy stepped(&f, &NumberField::stepped);
        f.setValue(33);
        QCOMPARE(committed.count(), 0);
        f.setSteps(NumberField::Steps::Delegated);
        f.spinner()->downButton()->click();
        QCOMPARE(committed.count(), 0);
        QCOMPARE(stepped.count(), 1);
        QCOMPARE(stepped.at(0).at(0).toInt(), -1);
        QCOMPARE(f.value(), 33);
        QCOMPARE(f.lineEdit()->objectName(), QString("TextX"));
        QCOMPARE(f.spinner()->objectName(), QString("UpDownX"));
    }

    void mouseDown_reportsButtonAndModifiers_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<bool>("alt");
        QTest::newRow("left alone") << int(Qt::LeftButton) << 0 << false << false << false;
        QTest::newRow("left shift") << int(Qt::LeftButton) << int(Qt::ShiftModifier) << true << false << false;
        QTest::newRow("right ctrl") << int(Qt::RightButton) << int(Qt::ControlModifier) << false << true << false;
        QTest::newRow("right shift alt") << int(Qt::RightButton) << int(Qt::ShiftModifier | Qt::AltModifier) << true
                                         << false << true;
    }
    void mouseDown_reportsButtonAndModifiers() {
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(bool, shift);
        QFETCH(bool, ctrl);
        QFETCH(bool, alt);
        QPushButton b("Save File");
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        MouseDownFilter* filter = MouseDownFilter::install(&b);
        QList<MouseDown> seen;
        connect(filter, &MouseDownFilter::pressed, this, [&](MouseDown d) { seen << d; });
        QTest::mousePress(&b, Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers));
        QTest::mouseRelease(&b, Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(int(seen[0].button), button);
        QCOMPARE(seen[0].shift, shift);
        QCOMPARE(seen[0].ctrl, ctrl);
        QCOMPARE(seen[0].alt, alt);
    }

    void dialogPrompts_messageBoxCarriesTheTitleIconAndButtons() {
        DialogPrompts prompts;
        QString title, text;
        int icon = -1;
        QMessageBox::StandardButtons buttons;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            box->button(QMessageBox::Cancel)->click();
        });
        const PromptAnswer a = prompts.ask("eXtended Addressing is intended for\r\nexperienced users only!",
                                           PromptButtons::OkCancel, PromptIcon::Exclamation);
        QCOMPARE(a, PromptAnswer::Cancel);
        QCOMPARE(title, QString("TarvexConfig"));
        QCOMPARE(text, QString("eXtended Addressing is intended for\nexperienced users only!"));
        QCOMPARE(icon, int(QMessageBox::Warning));
        QCOMPARE(buttons, QMessageBox::Ok | QMessageBox::Cancel);
    }

    void dialogPrompts_filterInTheToolsFormBecomesAQtFilter() {
        QCOMPARE(DialogPrompts::qtFilter("Tarvex Config Data|*.dat"), QString("Tarvex Config Data (*.dat)"));
        QCOMPARE(DialogPrompts::qtFilter("Data files (*.dat)"), QString("Data files (*.dat)"));
    }

    void storeText_windows1252RoundTrip() {
        const std::string bytes = "Caf\xE9 \x80 \x93x\x94";
        const QString shown = fromStoreText(bytes);
        QCOMPARE(shown, QString::fromUtf8("Caf\u00e9 \u20ac \u201cx\u201d"));
        QCOMPARE(toStoreText(shown), bytes);
        QCOMPARE(toStoreText(QString::fromUtf8("\u4e2d")), std::string("?"));
    }
};

QTEST_MAIN(TestWidgets)
#include "tst_Widgets.moc"
