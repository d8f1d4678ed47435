/*
 * Checks the name and digits validator setters on a line edit, one data row per input. Each row
 * picks a validator and says whether the whole input is accepted. Names accept letters of any
 * script, blanks, hyphens, underscores and the empty string; digits refuse blanks and a minus
 * sign.
 */
#include "inputvalidators.h"

#include <QLineEdit>
#include <QValidator>
#include <QtTest>

// The validators the editors put on their line edits.
class TestInputValidators : public QObject
{
    Q_OBJECT

private slots:
    void validatorsAcceptNamesAndDigits_data()
    {
        QTest::addColumn<bool>("digits");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("name with blank, hyphen, underscore") << false << "Anna-Lena Meier_2" << true;
        QTest::newRow("non-ASCII letters") << false << QStringLiteral("Jürgen Øster") << true;
        QTest::newRow("empty name") << false << "" << true;
        QTest::newRow("slash") << false << "a/b" << false;
        QTest::newRow("dot") << false << "a.b" << false;
        QTest::newRow("digits") << true << "0123" << true;
        QTest::newRow("digits with blank") << true << "12 3" << false;
        QTest::newRow("minus sign") << true << "-1" << false;
    }

    void validatorsAcceptNamesAndDigits()
    {
        QFETCH(bool, digits);
        QFETCH(QString, input);
        QFETCH(bool, accepted);
        QLineEdit edit;
        if (digits)
            setDigitsValidator(&edit);
        else
            setNameValidator(&edit);
        QVERIFY(edit.validator());
        // The validator is expected to be parented to its line edit, so it is destroyed with it.
        QCOMPARE(edit.validator()->parent(), &edit);
        int pos = 0;
        // Only Acceptable counts as accepted: both Intermediate and Invalid count as refused.
        QCOMPARE(edit.validator()->validate(input, pos) == QValidator::Acceptable, accepted);
        setNameValidator(nullptr);
        setDigitsValidator(nullptr);
    }
};

QTEST_MAIN(TestInputValidators)
#include "tst_inputvalidators.moc"
