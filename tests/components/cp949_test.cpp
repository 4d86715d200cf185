// Code page 949 both ways, through the converters each thread keeps: the extension characters,
// bytes that start no character, and characters that the code page cannot hold.

#include "components/base/cp949.h"

#include <QTest>

#include <string>

class Cp949Test : public QObject {
    Q_OBJECT

private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("ASCII") << QByteArray("SAMI <P>") << QString("SAMI <P>");
        QTest::newRow("Hangul") << QByteArray("\xB0\xA1\xB3\xAA") << QString::fromUtf8("가나");
        QTest::newRow("extension character") << QByteArray("\x8C\x63") << QString::fromUtf8("똠");
        QTest::newRow("byte that starts nothing") << QByteArray("a\xFF" "b") << QString("a\uFFFDb");
        QTest::newRow("cut off at the end") << QByteArray("a\xB0") << QString("a\uFFFD");
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        // Twice: the thread's converter is reused, and a broken text leaves it as it was.
        for (int round = 0; round < 2; ++round)
            QCOMPARE(DecodeCP949(std::string_view(bytes.constData(), std::size_t(bytes.size()))),
                     text);
    }

    void encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("full stop") << QString(".") << QByteArray(".");
        QTest::newRow("Hangul") << QString::fromUtf8("가나") << QByteArray("\xB0\xA1\xB3\xAA");
        QTest::newRow("extension character") << QString::fromUtf8("똠") << QByteArray("\x8C\x63");
        // One question mark for each character it cannot hold, and on with the next.
        QTest::newRow("outside the code page") << QString::fromUtf8("a😀가\u0101b")
                                               << QByteArray("a?\xB0\xA1?b");
    }
    void encode()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        for (int round = 0; round < 2; ++round)
            QCOMPARE(QByteArray::fromStdString(EncodeCP949(text)), bytes);
    }
};

QTEST_APPLESS_MAIN(Cp949Test)
#include "cp949_test.moc"
