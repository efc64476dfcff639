/*
 * Checks WholeNumber::parse and WholeNumber::canBecome. parse reads an int from text, allowing
 * blanks (wide ones too), one sign and leading zeros, and it sets a flag when the number does not
 * fit. canBecome tells whether typed text is a number or a beginning of one.
 */
#include "WholeNumber.h"

#include <QTest>

class TestWholeNumber : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void canBecome_data();
    void canBecome();
};

void TestWholeNumber::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("outOfRange");
    QTest::newRow("plain") << "1000" << true << 1000 << false;
    QTest::newRow("blanks, zeros and a sign") << " \t+0042 " << true << 42 << false;
    QTest::newRow("negative") << "-160" << true << -160 << false;
    // The ideographic space U+3000 and the no-break space U+00A0 count as blanks.
    QTest::newRow("wide blank around") << QStringLiteral(u"\u30007\u00a0") << true << 7 << false;
    QTest::newRow("largest int") << "2147483647" << true << 2147483647 << false;
    // Written as long long because 2147483648 does not fit in an int before the minus applies.
    QTest::newRow("smallest int") << "-2147483648" << true << int(-2147483648LL) << false;
    QTest::newRow("one past the largest") << "2147483648" << false << 0 << true;
    QTest::newRow("one past the smallest") << "-2147483649" << false << 0 << true;
    // Too many digits is reported as out of range, not as plain nonsense.
    QTest::newRow("400 digits") << QString(400, QLatin1Char('9')) << false << 0 << true;
    // Leading zeros do not count toward the size: 400 zeros and a 5 give 5.
    QTest::newRow("many zeros then a digit")
        << QString(400, QLatin1Char('0')) + QLatin1Char('5') << true << 5 << false;
    QTest::newRow("empty") << "" << false << 0 << false;
    QTest::newRow("blanks only") << "  " << false << 0 << false;
    QTest::newRow("sign alone") << "-" << false << 0 << false;
    QTest::newRow("blank after the sign") << "- 5" << false << 0 << false;
    QTest::newRow("blank inside") << "1 2" << false << 0 << false;
    QTest::newRow("two signs") << "+-1" << false << 0 << false;
    QTest::newRow("fraction") << "12.5" << false << 0 << false;
    QTest::newRow("letter") << "12a" << false << 0 << false;
    // Only the ASCII digits 0 to 9 are accepted.
    QTest::newRow("other script digit") << QStringLiteral(u"\u0661") << false << 0 << false;
    QTest::newRow("full-width digit") << QStringLiteral(u"\uff11") << false << 0 << false;
}

void TestWholeNumber::parse() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    QFETCH(bool, outOfRange);
    // Starts the flag at the opposite of the expected value, so a parse that left it untouched
    // would fail.
    bool tooLarge = !outOfRange;
    const std::optional<int> got = WholeNumber::parse(text, &tooLarge);
    QCOMPARE(got.has_value(), ok);
    if (got) QCOMPARE(*got, value);
    QCOMPARE(tooLarge, outOfRange);
}

// What a cell editor lets the user type: a number, or a beginning of one.
void TestWholeNumber::canBecome_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("number") << " -12 " << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("blank") << " " << true;
    QTest::newRow("sign alone") << "+" << true;
    QTest::newRow("ten digits within range") << "2147483647" << true;
    // One past the int range is no longer a possible beginning.
    QTest::newRow("past the range") << "2147483648" << false;
    QTest::newRow("blank inside") << "1 2" << false;
    QTest::newRow("letter") << "1e" << false;
    QTest::newRow("sign after digits") << "1-" << false;
}

void TestWholeNumber::canBecome() {
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(WholeNumber::canBecome(text), expected);
}

QTEST_GUILESS_MAIN(TestWholeNumber)
#include "tst_whole_number.moc"
