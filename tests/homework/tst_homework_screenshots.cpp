// The homework tab's pages 1 to 4 and the symbol palette as the client draws
// them, with the application style sheet, as PNGs for a person to look at:
// <build>/screenshots/homework_*.png.
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QtTest>

#include "HomeworkFixture.h"
#include "MainWindow/HomeWorkTime/UIDetailsInput.h"
#include "MainWindow/HomeWorkTime/UIDetailsPage.h"
#include "MainWindow/HomeWorkTime/UISpecialSymbols.h"
#include "Screenshots.h"
#include "Utils/Utils.h"
#include "widgets/WidgetStyle.h"

using namespace homeworktest;

class tst_HomeworkScreenshots : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pages();

private:
    std::unique_ptr<Fixture> m_fx;
};

void tst_HomeworkScreenshots::initTestCase()
{
    widgets::installFontSubstitutions();
    qApp->setStyleSheet(Utils::loadStyleSheets(QStringLiteral(":/qss/Resources/Skins/stylesheet.ini"))
                        + widgets::commonStyleSheet());
    m_fx = std::make_unique<Fixture>();
}

void tst_HomeworkScreenshots::pages()
{
    // The size the tab has inside the client's main window; no hover anywhere.
    QCursor::setPos(0, 0);
    UIHomeWorkTime tab;
    tab.resize(1424, 654);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));

    tab.counselingPage()->showUserFirst();
    QTRY_VERIFY(tab.counselingPage()->card(HomePageText)->isFree());
    QVERIFY(screenshots::saveShot(&tab, "homework_help_type"));

    chooseHelp(tab, HomePageVideo);
    QCOMPARE(tab.state(), 2);
    QVERIFY(screenshots::saveShot(&tab, "homework_grade"));

    QVERIFY(chooseGrade(tab, MiddleThirdGrade));
    QVERIFY(screenshots::saveShot(&tab, "homework_subject"));

    QVERIFY(chooseSubject(tab, SubjectMath));
    UIDetailsPage* details = tab.detailsPage();
    const QString photo = QDir(m_fx->env->dir()).filePath("triangle.jpg");
    QVERIFY(writePhoto(photo, 40 * 1024));
    UIDetailsInput::setFileChooser([&](QWidget*) { return photo; });
    details->input()->addImage();
    UIDetailsInput::setFileChooser({});
    QVERIFY(!details->input()->noImage());
    details->titleEdit()->setText(QStringLiteral("三角形的内角和是多少度"));
    details->input()->editor()->setPlainText(QStringLiteral("如图，∠A = 50°，∠B = 60°，求∠C。"));
    QVERIFY(screenshots::saveShot(&tab, "homework_details"));

    QTest::mousePress(details->input()->addSymbolLabel(), Qt::LeftButton);
    QVERIFY(details->symbols() && details->symbols()->isVisible());
    QVERIFY(screenshots::saveShot(&tab, "homework_symbols"));
    QVERIFY(screenshots::saveShot(details->symbols(), "homework_symbol_palette"));
}

QTEST_MAIN(tst_HomeworkScreenshots)
#include "tst_homework_screenshots.moc"
