// The shell's two text rules: the application title from the program file's
// name, and the full stop that the error dialog adds.

#include <QtTest>

#include "app/ApplicationTitle.h"
#include "calculator/ErrorDialogText.h"

using namespace lightning;

class ShellRulesTest : public QObject {
    Q_OBJECT

private slots:
    void title_comes_from_the_program_file_name_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        // The name is cut at its first dot, the first character kept and the rest lower-cased:
        // RISK.EXE becomes RISK, then Risk.
        QTest::newRow("RISK.EXE") << "RISK.EXE" << "Risk";
        QTest::newRow("lightning.calc.exe: cut at the first dot") << "lightning.calc.exe" << "lightning";
        QTest::newRow("a name without a dot stays whole, lower-cased") << "LightningRisk" << "Lightningrisk";
        QTest::newRow("this program") << "/usr/local/bin/lightning-risk" << "lightning-risk";
        QTest::newRow("the first character keeps its case") << "/opt/x/ZAP.BIN" << "Zap";
        QTest::newRow("dots in folders do not count") << "/home/a.b/Calc" << "Calc";
        // Only / separates folders, so the name is C:\RISK.EXE; the C stays as it is and the rest
        // up to the dot is lower-cased.
        QTest::newRow("a backslash is no separator here") << "/tmp/C:\\RISK.EXE" << "C:\\risk";
        // The first dot is also the first character, so the cut leaves an empty title.
        QTest::newRow("a leading dot leaves nothing") << "/tmp/.hidden" << "";
        QTest::newRow("digits and signs stay") << "/bin/R2-D2_X.exe" << "R2-d2_x";
        // É is two bytes in UTF-8, and neither is changed; only the ASCII letters CLAIR after it
        // become small.
        QTest::newRow("bytes beyond ASCII stay") << "/bin/ÉCLAIR" << "Éclair";
    }
    void title_comes_from_the_program_file_name()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(QString::fromStdString(ApplicationTitle(path.toStdString())), title);
    }

    // The last byte alone decides: above the dot's 0x2E a full stop is added, at or below it none,
    // with the single quote as the one exception among these rows. The rows for - and / sit on
    // either side of that limit.
    void dialog_text_gets_a_full_stop_after_characters_above_the_dot_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("ends with a letter") << QByteArray("Floating point overflow") << QByteArray("Floating point overflow.");
        QTest::newRow("ends with a digit") << QByteArray("code 7") << QByteArray("code 7.");
        QTest::newRow("ends with a dot") << QByteArray("Done.") << QByteArray("Done.");
        QTest::newRow("ends with )") << QByteArray("(x)") << QByteArray("(x)");
        QTest::newRow("ends with !") << QByteArray("Stop!") << QByteArray("Stop!");
        QTest::newRow("ends with a blank") << QByteArray("trailing ") << QByteArray("trailing ");
        QTest::newRow("ends with -, 0x2D") << QByteArray("a-") << QByteArray("a-");
        QTest::newRow("ends with /, 0x2F") << QByteArray("a/") << QByteArray("a/.");
        // 0x27 lies below the dot and would get nothing by the limit, yet messages that end with a
        // quoted value need their full stop. The double quote, 0x22, has no such exception.
        QTest::newRow("ends with a quote, 0x27") << QByteArray("'x' is not a valid floating point value")
                                                << QByteArray("'x' is not a valid floating point value.");
        QTest::newRow("ends with a quote mark, 0x22") << QByteArray("The text \"q\" is no item of the list \"Topografia\"")
                                                      << QByteArray("The text \"q\" is no item of the list \"Topografia\"");
        QTest::newRow("ends with a control character") << QByteArray("line\n") << QByteArray("line\n");
        // The last byte of ² in UTF-8 is 0xB2, which is above the dot only when compared as
        // unsigned; as a signed char it would be negative and get no full stop.
        QTest::newRow("ends with a byte from 0x80 on") << QByteArray("Km²") << QByteArray("Km².");
        // There is no last byte to look at, so this case must be settled before one is read.
        QTest::newRow("empty stays empty") << QByteArray() << QByteArray();
    }
    void dialog_text_gets_a_full_stop_after_characters_above_the_dot()
    {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, text);
        QCOMPARE(QByteArray::fromStdString(ErrorDialogText(message.toStdString())), text);
    }
};

// Both rules work on plain strings, so the test needs no application object.
QTEST_APPLESS_MAIN(ShellRulesTest)
#include "ShellRulesTest.moc"
