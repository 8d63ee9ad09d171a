#include "core/wildcardmatch.h"

#include <QDir>

namespace {

const uint NoChar = 0xFFFFFFFFu;

// The code point at i of s, i moved past it; NoChar for half a surrogate pair.
uint codePointAt(const QString &s, int &i)
{
    const QChar c = s.at(i++);
    if (!c.isSurrogate())
        return c.unicode();
    if (c.isHighSurrogate() && i < s.size() && s.at(i).isLowSurrogate())
        return QChar::surrogateToUcs4(c, s.at(i++));
    return NoChar;
}

uint folded(uint c)
{
    return QChar::toCaseFolded(c);
}

// The characters that fold to one whose upper, lower or title case they are
// not (the Kelvin sign to k, long s to s, final sigma to sigma): 27 in Qt
// 5.15's tables.
struct OddFolds
{
    enum { Most = 64 };
    uint from[Most];
    uint to[Most];
    int count = 0;
};

const OddFolds &oddFolds()
{
    static const OddFolds odd = [] {
        OddFolds o;
        for (uint c = 0; c <= QChar::LastValidCodePoint && o.count < OddFolds::Most; c++) {
            const uint f = folded(c);
            if (c != f && c != QChar::toUpper(f) && c != QChar::toLower(f) && c != QChar::toTitleCase(f)) {
                o.from[o.count] = c;
                o.to[o.count++] = f;
            }
        }
        return o;
    }();
    return odd;
}

// Whether c or a character that folds as c does lies in [low, high].
bool foldMeets(uint c, uint low, uint high)
{
    if (c >= low && c <= high)
        return true;
    const uint f = folded(c);
    for (const uint k : {f, QChar::toUpper(f), QChar::toLower(f), QChar::toTitleCase(f)}) {
        if (k >= low && k <= high && folded(k) == f)
            return true;
    }
    const OddFolds &odd = oddFolds();
    for (int k = 0; k < odd.count; k++) {
        if (odd.to[k] == f && odd.from[k] >= low && odd.from[k] <= high)
            return true;
    }
    return false;
}

enum class Kind { Star, One, Char, Set, Invalid };

// An element of a filter: '*', '?', a character or a set "[...]", whose
// items run from from to its ']' at to.
struct Element
{
    Kind kind = Kind::Invalid;
    uint c = NoChar;
    int from = 0, to = 0;
    bool negated = false;
    int next = 0;
};

// The element of filter f at i, as Qt's wildcardToRegularExpression reads it.
Element elementAt(const QString &f, int i)
{
    Element e;
    const QChar q = f.at(i);
    if (q == QLatin1Char('*') || q == QLatin1Char('?')) {
        e.kind = q == QLatin1Char('*') ? Kind::Star : Kind::One;
        e.next = i + 1;
        return e;
    }
    if (q != QLatin1Char('[')) {
        e.c = codePointAt(f, i);
        e.kind = e.c == NoChar ? Kind::Invalid : Kind::Char;
        e.next = i;
        return e;
    }
    // '!' (or '^') negates the set, a ']' right after is one of it, the
    // next ']' ends it; a '/' before that leaves Qt's expression open.
    const int n = f.size();
    int j = i + 1;
    if (j < n && (f.at(j) == QLatin1Char('!') || f.at(j) == QLatin1Char('^'))) {
        e.negated = true;
        j++;
    }
    e.from = j;
    if (j < n && f.at(j) == QLatin1Char(']'))
        j++;
    for (; j < n && f.at(j) != QLatin1Char(']'); j++) {
        if (f.at(j) == QLatin1Char('/'))
            return e;
    }
    if (j == n)
        return e;
    e.kind = Kind::Set;
    e.to = j;
    e.next = j + 1;
    return e;
}

// Walks the items of set e of filter f as PCRE2 reads them: characters and
// ranges "a-c", a '-' being itself first, last and right after a range.
// False for a range out of order or half a surrogate pair; *has tells
// whether c (NoChar: none) is one of them, case aside.
bool walkSet(const QString &f, const Element &e, uint c, bool *has)
{
    enum { Open, Single, Dash } state = Open;
    uint last = 0;
    const uint fc = folded(c);
    *has = false;
    for (int i = e.from; i < e.to;) {
        const uint k = codePointAt(f, i);
        if (k == NoChar)
            return false;
        if (state == Dash) {
            if (last > k)
                return false;
            *has = *has || (c != NoChar && foldMeets(c, last, k));
            state = Open;
        } else if (state == Single && k == QLatin1Char('-')) {
            state = Dash;
        } else {
            *has = *has || (state == Single && folded(last) == fc);
            last = k;
            state = Single;
        }
    }
    *has = *has || (state != Open && folded(last) == fc) || (state == Dash && fc == '-');
    return true;
}

bool validFilter(const QString &f)
{
    bool has;
    for (int i = 0; i < f.size();) {
        const Element e = elementAt(f, i);
        if (e.kind == Kind::Invalid || (e.kind == Kind::Set && !walkSet(f, e, NoChar, &has)))
            return false;
        i = e.next;
    }
    return true;
}

// Whether element e (not a star) of filter f takes character c.
bool takes(const QString &f, const Element &e, uint c)
{
    bool has = false;
    switch (e.kind) {
    case Kind::One:
        return c != QLatin1Char('/');
    case Kind::Char:
        return folded(c) == folded(e.c);
    case Kind::Set:
        walkSet(f, e, c, &has);
        return has != e.negated;
    default:
        return false;
    }
}

// A valid filter f against a name of whole pairs without '/': each element
// but a star takes one character; on a miss the last star takes one more
// and the filter goes on after it.
bool globMatches(const QString &f, const QString &name)
{
    int fi = 0, ni = 0, afterStar = -1, starEnd = 0;
    while (ni < name.size()) {
        if (fi < f.size()) {
            const Element e = elementAt(f, fi);
            if (e.kind == Kind::Star) {
                fi = afterStar = e.next;
                starEnd = ni;
                continue;
            }
            int next = ni;
            if (takes(f, e, codePointAt(name, next))) {
                fi = e.next;
                ni = next;
                continue;
            }
        }
        if (afterStar < 0)
            return false;
        codePointAt(name, starEnd);
        ni = starEnd;
        fi = afterStar;
    }
    for (; fi < f.size(); fi++) {
        if (f.at(fi) != QLatin1Char('*'))
            return false;
    }
    return true;
}

bool wholePairs(const QString &s)
{
    for (int i = 0; i < s.size();) {
        if (codePointAt(s, i) == NoChar)
            return false;
    }
    return true;
}

// What PCRE2 reads in a set beyond Qt's end of it (POSIX brackets, a ']'
// after '^'), and '/', which a star or '?' do not take.
bool leftToQt(const QString &filter, const QString &name)
{
    for (const char *odd : {"[:", "[.", "[=", "[^]"}) {
        if (filter.contains(QLatin1String(odd)))
            return true;
    }
    return name.contains(QLatin1Char('/'));
}

} // namespace

bool WildcardMatch::matches(const QStringList &filters, const QString &name)
{
    for (const QString &f : filters) {
        if (matches(f, name))
            return true;
    }
    return false;
}

bool WildcardMatch::matches(const QString &filter, const QString &name)
{
    if (leftToQt(filter, name))
        return QDir::match(QStringList(filter), name);
    return wholePairs(name) && validFilter(filter) && globMatches(filter, name);
}
