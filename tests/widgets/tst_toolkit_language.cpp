/*
 * Checks that ToolkitLanguage::use switches the translation of Qt's own standard buttons. Each row
 * applies its language codes in order, every use() must succeed, and a newly built OK button then
 * shows the last language, so switching back to English must remove the Chinese translation.
 */
#include "ToolkitLanguage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

// The toolkit's standard buttons follow the chosen language and go back when it changes.
class TestToolkitLanguage : public QObject {
    Q_OBJECT

private slots:
    void standardButtons_followTheLanguage_data();
    void standardButtons_followTheLanguage();
};

namespace {
QString okText() {
    // A new box is built on each call, so the text comes from whatever translation is installed at
    // that moment; '&' mnemonics are removed.
    QDialogButtonBox box(QDialogButtonBox::Ok);
    return box.button(QDialogButtonBox::Ok)->text().remove(QLatin1Char('&'));
}
} // namespace

void TestToolkitLanguage::standardButtons_followTheLanguage_data() {
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("English") << QStringList{"en"} << "OK";
    QTest::newRow("Chinese") << QStringList{"cn"} << QStringLiteral(u"确定");
    QTest::newRow("back to English") << QStringList{"cn", "en"} << "OK";
    QTest::newRow("Chinese twice") << QStringList{"cn", "en", "cn"} << QStringLiteral(u"确定");
}

void TestToolkitLanguage::standardButtons_followTheLanguage() {
    QFETCH(QStringList, codes);
    QFETCH(QString, expected);
    ToolkitLanguage language;
    for (const QString &code : codes)
        QVERIFY2(language.use(code), "the toolkit's Chinese translation is not installed");
    QCOMPARE(okText(), expected);
}

QTEST_MAIN(TestToolkitLanguage)
#include "tst_toolkit_language.moc"
