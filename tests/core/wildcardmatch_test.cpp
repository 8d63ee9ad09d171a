#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <random>

#include "core/wildcardmatch.h"

namespace {

// Qt's warning for each match of an invalid expression, held back.
class QuietQt
{
public:
    QuietQt() : previous(qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {})) {}
    ~QuietQt() { qInstallMessageHandler(previous); }

private:
    QtMessageHandler previous;
};

QString fromUcs4(uint c)
{
    return QString::fromUcs4(&c, 1);
}

// What the generated pairs seldom hold: each pair with the answer
// QDir::match gives, which the matcher gives too.
TEST(WildcardMatch, AgreesWithQDirOnRarePairs)
{
    QuietQt quiet;
    const QString kelvin = fromUcs4(0x212A), deseret = fromUcs4(0x10400);
    const struct
    {
        QString filter, name;
        bool matches;
    } pairs[] = {
        {"[é-" + kelvin + "]", "k", true}, {"[é-ſ]", "S", true},   {"ı", "I", false},
        {fromUcs4(0x10428), deseret, true}, {"??", deseret, false}, {"a+(b)|{c}$", "A+(B)|{C}$", true},
        {"*", "a/b", false},               {"[!x]", "/", true},     {"[[:alpha:]]x", "Bx", true},
        {"", "", true},
    };
    for (const auto &p : pairs) {
        EXPECT_EQ(QDir::match(QStringList(p.filter), p.name), p.matches) << p.filter.toStdString();
        EXPECT_EQ(WildcardMatch::matches(p.filter, p.name), p.matches) << p.filter.toStdString();
    }
    EXPECT_TRUE(WildcardMatch::matches(QStringList{"*.dat", "[a-c]?"}, "Bx"));
    EXPECT_FALSE(WildcardMatch::matches(QStringList(), "a"));
}

// Random filters over the characters with a meaning and letters of several
// cases, against random names and names made from the filter.
TEST(WildcardMatch, AgreesWithQDirOnGeneratedPairs)
{
    QuietQt quiet;
    const QStringList letters = {"a", "b", "A", "B", "é", "É", "k", "K", fromUcs4(0x212A), "ſ", "s", "S",
                                 "Σ", "σ", "ς", fromUcs4(0x10400), fromUcs4(0x10428), ".", "-", "_", "\\"};
    QStringList filterChars = letters;
    filterChars << "*" << "*" << "?" << "[" << "[" << "]" << "]" << "!" << "^" << "/";
    QStringList nameChars = letters;
    nameChars << "*" << "?" << "[" << "]" << "!" << "^";
    std::mt19937 random(20261213);
    const auto pick = [&](const QStringList &from) {
        // Now and then half a surrogate pair.
        if (random() % 400 == 0)
            return QString(QChar(random() % 2 ? 0xD801 : 0xDC01));
        return from.at(int(random() % from.size()));
    };
    const auto recase = [&](const QString &c) {
        for (const QStringList &same : {QStringList{"k", "K", fromUcs4(0x212A)}, QStringList{"s", "S", "ſ"},
                                        QStringList{"σ", "ς", "Σ"}, QStringList{"é", "É"}}) {
            if (same.contains(c))
                return same.at(int(random() % same.size()));
        }
        return c;
    };
    int pairs = 0, matched = 0, invalid = 0;
    QStringList wrong;
    for (int k = 0; k < 20000; k++) {
        QString filter;
        const int length = 1 + int(random() % 9);
        while (filter.size() < length)
            filter += pick(filterChars);
        invalid += !QRegularExpression(QRegularExpression::wildcardToRegularExpression(filter)).isValid();
        // A name made from the filter: stars and '?' filled, a set by one of
        // its characters, letters in another case, now and then one changed.
        QString made;
        for (int i = 0; i < filter.size(); i++) {
            const QChar c = filter.at(i);
            if (c == '*') {
                for (int n = int(random() % 4); n > 0; n--)
                    made += pick(nameChars);
            } else if (c == '?') {
                made += pick(nameChars);
            } else if (c == '[') {
                const int end = filter.indexOf(']', i + 2);
                if (end > i + 1) {
                    made += recase(filter.at(i + 1 + int(random() % (end - i - 1))));
                    i = end;
                }
            } else if (c != '/') {
                made += recase(QString(c));
            }
        }
        if (!made.isEmpty() && random() % 5 == 0)
            made[int(random() % made.size())] = pick(nameChars).at(0);
        QString any;
        for (int n = int(random() % 8); n > 0; n--)
            any += pick(nameChars);
        for (const QString &name : {made, any}) {
            const bool qt = QDir::match(QStringList(filter), name);
            if (WildcardMatch::matches(filter, name) != qt)
                wrong << QString("%1 on %2: QDir %3").arg(filter, name).arg(qt);
            matched += qt;
            pairs++;
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << wrong.mid(0, 20).join('\n').toStdString();
    // Both answers and invalid filters are well represented.
    EXPECT_GT(matched, pairs / 10);
    EXPECT_GT(invalid, 1000);
}

} // namespace
